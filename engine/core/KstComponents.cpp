#include "KstComponents.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace kst {

// ---- enumerations ---------------------------------------------------------------------------

int TEnumInfo::IndexOf(std::string_view ident) const {
  for (std::size_t i = 0; i < Idents.size(); ++i)
    if (SameText(Idents[i], ident)) return static_cast<int>(i);
  return -1;
}

std::string TEnumInfo::Ident(int64_t ordinal) const {
  if (ordinal < 0 || ordinal >= static_cast<int64_t>(Idents.size())) return {};
  return Idents[static_cast<std::size_t>(ordinal)];
}

// ---- property and class tables --------------------------------------------------------------

bool TPropInfo::IsDefault(const TPersistent& obj) const {
  auto& o = const_cast<TPersistent&>(obj);
  switch (Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enum:
    case TPropKind::Set:
      return DefaultOrd && GetOrd(obj) == *DefaultOrd;
    case TPropKind::Float:
      return DefaultFloat && GetFloat(obj) == *DefaultFloat;
    case TPropKind::String:
      return GetStr(obj) == DefaultStr;
    case TPropKind::Binary:
      return GetStr(obj).empty();
    case TPropKind::Strings:
      return GetStrings(o)->Count() == 0;
    case TPropKind::Event:
      return GetEvent(o)->MethodName.empty();
    case TPropKind::Object:
    case TPropKind::Collection:
      return false;
  }
  return false;
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &other) return true;
  return false;
}

std::vector<const TPropInfo*> TClassInfo::AllProps() const {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = this; c; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& p : (*it)->Props) out.push_back(&p);
  return out;
}

const TPropInfo* TClassInfo::FindProp(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const auto& p : c->Props)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const auto& m : c->Methods)
      if (SameText(m.Name, name)) return &m;
  return nullptr;
}

// ---- base classes ---------------------------------------------------------------------------

const TClassInfo& TPersistent::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TPersistent>("TPersistent", nullptr).Build();
  return info;
}

const TClassInfo& TComponent::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TComponent>("TComponent", &TPersistent::StaticClassInfo())
          .Int("Tag", &TComponent::Tag, 0)
          .Build();
  return info;
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  destroying_ = true;
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    c->owner_ = nullptr;
    delete c;
  }
}

TComponent* TComponent::Components(int i) const {
  if (i < 0 || i >= ComponentCount())
    throw std::out_of_range("Component index out of bounds (" + std::to_string(i) + ")");
  return components_[static_cast<std::size_t>(i)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->Name, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
  if (!c || c->owner_ == this) return;
  if (c->owner_) c->owner_->RemoveComponent(c);
  components_.push_back(c);
  c->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* c) {
  const auto it = std::find(components_.begin(), components_.end(), c);
  if (it == components_.end()) return;
  components_.erase(it);
  c->owner_ = nullptr;
  if (c->StreamParent == this) c->StreamParent = nullptr;
  // Components that stood under c in the form stand under their owner from now on, rather
  // than under a pointer that may be freed (and its address reused by another object).
  for (TComponent* o : components_)
    if (o->StreamParent == c) o->StreamParent = nullptr;
}

const TClassInfo& TCollectionItem::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TCollectionItem>("TCollectionItem", &TPersistent::StaticClassInfo()).Build();
  return info;
}

int TCollectionItem::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

const TClassInfo& TCollection::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TCollection>("TCollection", &TPersistent::StaticClassInfo()).Build();
  return info;
}

TCollection::~TCollection() = default;

TCollectionItem* TCollection::Item(int i) const {
  if (i < 0 || i >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
  return items_[static_cast<std::size_t>(i)].get();
}

TCollectionItem* TCollection::AddItem() {
  items_.push_back(NewItem());
  return items_.back().get();
}

void TCollection::Delete(int i) {
  Item(i);  // range check
  items_.erase(items_.begin() + i);
}

void TCollection::Clear() { items_.clear(); }

int TCollection::IndexOf(const TCollectionItem* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int>(i);
  return -1;
}

// ---- class registry -------------------------------------------------------------------------

namespace {

std::vector<const TClassInfo*>& Registry() {
  static std::vector<const TClassInfo*> classes;
  return classes;
}

}  // namespace

void RegisterClass(const TClassInfo& cls) { Registry().push_back(&cls); }

void UnRegisterClass(const TClassInfo& cls) {
  auto& r = Registry();
  for (auto it = r.end(); it != r.begin();) {
    --it;
    if (*it == &cls) {
      r.erase(it);
      return;
    }
  }
}

const TClassInfo* FindClass(std::string_view className) {
  const auto& r = Registry();
  for (auto it = r.rbegin(); it != r.rend(); ++it)
    if (SameText((*it)->ClassName, className)) return *it;
  return nullptr;
}

// ---- property access by name ----------------------------------------------------------------

const TPropInfo* FindPropPath(TPersistent& obj, std::string_view path, TPersistent*& holder) {
  holder = &obj;
  for (;;) {
    const std::size_t dot = path.find('.');
    const std::string_view head = path.substr(0, dot);
    const TPropInfo* p = holder->ClassInfo().FindProp(head);
    if (!p) return nullptr;
    if (dot == std::string_view::npos) return p;
    if (p->Kind != TPropKind::Object) return nullptr;
    holder = p->GetObject(*holder);
    if (!holder) return nullptr;
    path.remove_prefix(dot + 1);
  }
}

namespace {

const TPropInfo& NeedProp(TPersistent& obj, std::string_view path, TPersistent*& holder) {
  const TPropInfo* p = FindPropPath(obj, path, holder);
  if (!p) throw std::invalid_argument("Unknown property " + obj.ClassName() + "." + std::string(path));
  return *p;
}

[[noreturn]] void BadValue(const TPersistent& obj, std::string_view path, std::string_view value) {
  throw std::invalid_argument("Invalid value '" + std::string(value) + "' for property " +
                              obj.ClassName() + "." + std::string(path));
}

}  // namespace

std::string GetPropText(TPersistent& obj, std::string_view path) {
  TPersistent* h = nullptr;
  const TPropInfo& p = NeedProp(obj, path, h);
  switch (p.Kind) {
    case TPropKind::Integer:
      return IntToStr(p.GetOrd(*h));
    case TPropKind::Boolean:
      return p.GetOrd(*h) ? "True" : "False";
    case TPropKind::Float:
      return Format("%g", {p.GetFloat(*h)});
    case TPropKind::String:
    case TPropKind::Binary:
      return p.GetStr(*h);
    case TPropKind::Enum:
      return p.EnumType->Ident(p.GetOrd(*h));
    case TPropKind::Set: {
      const auto bits = static_cast<uint64_t>(p.GetOrd(*h));
      std::string s = "[";
      for (std::size_t i = 0; i < p.EnumType->Idents.size() && i < 64; ++i) {
        if (!((bits >> i) & 1u)) continue;
        if (s.size() > 1) s += ", ";
        s += p.EnumType->Idents[i];
      }
      return s + "]";
    }
    case TPropKind::Strings:
      return p.GetStrings(*h)->Text();
    case TPropKind::Event:
      return p.GetEvent(*h)->MethodName;
    case TPropKind::Object:
    case TPropKind::Collection:
      break;
  }
  throw std::invalid_argument("Property " + obj.ClassName() + "." + std::string(path) +
                              " has no text value");
}

void SetPropText(TPersistent& obj, std::string_view path, std::string_view value) {
  TPersistent* h = nullptr;
  const TPropInfo& p = NeedProp(obj, path, h);
  switch (p.Kind) {
    case TPropKind::Integer: {
      long long v = 0;
      if (!TryStrToInt64(value, v) || v < p.MinValue || v > p.MaxValue) BadValue(obj, path, value);
      p.SetOrd(*h, v);
      return;
    }
    case TPropKind::Boolean:
      if (SameText(Trim(value), "True")) p.SetOrd(*h, 1);
      else if (SameText(Trim(value), "False")) p.SetOrd(*h, 0);
      else BadValue(obj, path, value);
      return;
    case TPropKind::Float: {
      const std::string t = Trim(value);
      char* end = nullptr;
      const TCNumericScope cNumbers;
      const double v = std::strtod(t.c_str(), &end);
      if (t.empty() || *end) BadValue(obj, path, value);
      p.SetFloat(*h, v);
      return;
    }
    case TPropKind::String:
    case TPropKind::Binary:
      p.SetStr(*h, std::string(value));
      return;
    case TPropKind::Enum: {
      const int i = p.EnumType->IndexOf(Trim(value));
      if (i < 0) BadValue(obj, path, value);
      p.SetOrd(*h, i);
      return;
    }
    case TPropKind::Set: {
      std::string t = Trim(value);
      if (t.size() < 2 || t.front() != '[' || t.back() != ']') BadValue(obj, path, value);
      t = t.substr(1, t.size() - 2);
      uint64_t bits = 0;
      std::size_t start = 0;
      while (start <= t.size()) {
        const std::size_t comma = std::min(t.find(',', start), t.size());
        const std::string e = Trim(std::string_view(t).substr(start, comma - start));
        if (!e.empty()) {
          const int i = p.EnumType->IndexOf(e);
          if (i < 0 || i >= 64) BadValue(obj, path, value);
          bits |= uint64_t{1} << i;
        } else if (comma < t.size()) {
          BadValue(obj, path, value);
        }
        start = comma + 1;
      }
      p.SetOrd(*h, static_cast<int64_t>(bits));
      return;
    }
    case TPropKind::Strings:
      p.GetStrings(*h)->SetText(value);
      return;
    case TPropKind::Event: {
      TEventBase* e = p.GetEvent(*h);
      e->MethodName = std::string(value);
      e->Unbind();
      return;
    }
    case TPropKind::Object:
    case TPropKind::Collection:
      break;
  }
  throw std::invalid_argument("Property " + obj.ClassName() + "." + std::string(path) +
                              " has no text value");
}

}  // namespace kst
