/*
 * Keeps one process-wide set of registrations, reached through Instance, a function-local static.
 * Each Register call appends entries tagged with current_, which BeginPackage sets, and then fires
 * OnChange. The palette reads pages and their components, and the Object Inspector asks
 * CreatePropertyEditor, which ranks matching property editor registrations through
 * FindPropertyEditor and falls back to a base editor chosen by the property's kind. RemovePackage
 * erases every entry carrying a package's tag.
 */
#include "KstIdeRegistry.h"

#include <algorithm>

#include "KstStrings.h"

namespace kst::ide {

TIdeRegistry& TIdeRegistry::Instance() {
  static TIdeRegistry registry;
  return registry;
}

void TIdeRegistry::Changed() {
  if (OnChange) OnChange();
}

void TIdeRegistry::RegisterComponents(const std::string& page,
                                      const std::vector<const TClassInfo*>& classes) {
  for (const TClassInfo* c : classes) {
    if (!c) continue;
    // Null entries are skipped. Duplicates are not checked, so registering a class twice lists it
    // twice on its page.
    components_.push_back({page, c->ClassName, c, current_});
  }
  Changed();
}

void TIdeRegistry::RegisterCustomModule(const TClassInfo& cls, const std::string& designerBase) {
  modules_.push_back({cls.ClassName, &cls, designerBase, current_});
  Changed();
}

void TIdeRegistry::RegisterPropertyEditor(const std::string& propertyType, const TClassInfo* cls,
                                          const std::string& propertyName,
                                          const std::string& editorClass,
                                          TPropertyEditorFactory factory) {
  TPropertyEditorRegistration r;
  r.PropertyType = propertyType;
  r.ClassName = cls ? cls->ClassName : std::string();
  r.PropertyName = propertyName;
  // The editor class name is kept only with a factory. An empty factory makes Hidden true, which
  // marks the property hidden.
  r.EditorClass = factory ? editorClass : std::string();
  r.Create = std::move(factory);
  r.Package = current_;
  editors_.push_back(std::move(r));
  Changed();
}

std::vector<std::string> TIdeRegistry::PalettePages() const {
  std::vector<std::string> pages;
  // Pages are compared without case and the first spelling wins: "Standard" followed by "STANDARD"
  // gives one page, "Standard".
  for (const auto& c : components_)
    if (std::none_of(pages.begin(), pages.end(), [&](const std::string& p) { return SameText(p, c.Page); }))
      pages.push_back(c.Page);
  return pages;
}

std::vector<std::string> TIdeRegistry::ComponentsOnPage(const std::string& page) const {
  std::vector<std::string> out;
  for (const auto& c : components_)
    if (SameText(c.Page, page)) out.push_back(c.ClassName);
  return out;
}

namespace {
// How far up the class chain name is found: 0 for the class itself; -1 when it is not an
// ancestor. Compared by name, so a class registered from one library matches its objects
// made by another.
int AncestorDistance(const TClassInfo& cls, const std::string& name) {
  // For class C whose parent is B, whose parent is A, the name "A" gives 2 and an unrelated name
  // gives -1.
  int d = 0;
  for (const TClassInfo* c = &cls; c; c = c->Parent, ++d)
    if (SameText(c->ClassName, name)) return d;
  return -1;
}
}  // namespace

const TPropertyEditorRegistration* TIdeRegistry::FindPropertyEditor(
    const std::string& propertyType, const TClassInfo& cls, const std::string& propertyName) const {
  const TPropertyEditorRegistration* best = nullptr;
  // A registration's rank is first whether it names the property (1) or not (0), then its ancestor
  // distance, lower being better.
  int bestName = -1, bestDist = 0;
  for (const auto& r : editors_) {
    if (!SameText(r.PropertyType, propertyType)) continue;
    if (!r.PropertyName.empty() && !SameText(r.PropertyName, propertyName)) continue;
    // 1 << 20 is the distance for a registration without a class, so any class-specific match that
    // is an ancestor ranks nearer.
    int dist = 1 << 20;  // any class: farther than every ancestor
    if (!r.ClassName.empty()) {
      dist = AncestorDistance(cls, r.ClassName);
      if (dist < 0) continue;
    }
    const int named = r.PropertyName.empty() ? 0 : 1;
    // Using <= lets the later of two equal registrations win, because editors_ is in registration
    // order. A registration naming the property for any class beats one naming the exact class for
    // any property, since the name test comes first.
    if (!best || named > bestName || (named == bestName && dist <= bestDist)) {
      best = &r;
      bestName = named;
      bestDist = dist;
    }
  }
  return best;
}

bool TIdeRegistry::IsPropertyHidden(const std::string& propertyType, const TClassInfo& cls,
                                    const std::string& propertyName) const {
  const TPropertyEditorRegistration* r = FindPropertyEditor(propertyType, cls, propertyName);
  return r && r->Hidden();
}

std::unique_ptr<TPropertyEditor> TIdeRegistry::CreatePropertyEditor(
    std::vector<TPersistent*> components, const TPropInfo& prop) const {
  // Only the first selected component's type and class pick the editor. The editor still receives
  // all of the components.
  if (components.empty()) return nullptr;
  const TPersistent& first = *components.front();
  const std::string type = PropertyTypeName(first, prop);
  std::unique_ptr<TPropertyEditor> ed;
  if (const TPropertyEditorRegistration* r = FindPropertyEditor(type, first.ClassInfo(), prop.Name)) {
    // A hidden property gets no editor at all, not the base one.
    if (r->Hidden()) return nullptr;
    ed = r->Create();
  }
  // Also reached when a registered factory returns null.
  if (!ed) {
    switch (prop.Kind) {
      case TPropKind::Integer:
        // Word and Byte share one editor, and every other integer type name gets the plain integer
        // editor.
        if (type == "Word" || type == "Byte")
          ed = std::make_unique<TWordProperty>();
        else if (type == "Cardinal")
          ed = std::make_unique<TCardinalProperty>();
        else
          ed = std::make_unique<TIntegerProperty>();
        break;
      case TPropKind::Float:
        ed = std::make_unique<TFloatProperty>();
        break;
      case TPropKind::String:
        ed = std::make_unique<TStringProperty>();
        break;
      case TPropKind::Boolean:
      case TPropKind::Enum:
        ed = std::make_unique<TEnumProperty>();
        break;
      case TPropKind::Set:
        ed = std::make_unique<TSetProperty>();
        break;
      case TPropKind::Event:
        ed = std::make_unique<TMethodProperty>();
        break;
      case TPropKind::Binary:
        ed = std::make_unique<TBinaryProperty>();
        break;
      case TPropKind::Strings:
      case TPropKind::Object:
      case TPropKind::Collection:
        ed = std::make_unique<TClassProperty>();
        break;
      default:
        ed = std::make_unique<TPropertyEditor>();
        break;
    }
  }
  // Binds the editor to the components and the property, which is what makes it ready for GetValue
  // and SetValue.
  ed->SetPropEntry(std::move(components), &prop);
  return ed;
}

void TIdeRegistry::RemovePackage(int package) {
  // Tag 0 marks registrations made outside any package, so they stay until Clear.
  if (package == 0) return;
  auto gone = [package](const auto& r) { return r.Package == package; };
  std::erase_if(components_, gone);
  std::erase_if(modules_, gone);
  std::erase_if(editors_, gone);
  Changed();
}

void TIdeRegistry::Clear() {
  components_.clear();
  modules_.clear();
  editors_.clear();
  // Also ends any package registration in progress, so later entries are tagged 0.
  current_ = 0;
  Changed();
}

// Forwarders to the singleton, so a package's Register can call them without holding the registry.
void RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes) {
  TIdeRegistry::Instance().RegisterComponents(page, classes);
}
void RegisterCustomModule(const TClassInfo& cls, const std::string& designerBase) {
  TIdeRegistry::Instance().RegisterCustomModule(cls, designerBase);
}
void RegisterPropertyEditor(const std::string& propertyType, const TClassInfo* cls,
                            const std::string& propertyName, const std::string& editorClass,
                            TPropertyEditorFactory factory) {
  TIdeRegistry::Instance().RegisterPropertyEditor(propertyType, cls, propertyName, editorClass,
                                                  std::move(factory));
}

}  // namespace kst::ide
