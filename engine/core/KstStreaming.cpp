#include "KstStreaming.h"

#include <cmath>
#include <set>

namespace kst {

// ---- what persistent objects keep -----------------------------------------------------------

TPersistent::TPersistent() = default;
TPersistent::~TPersistent() = default;

TKeptProperties& TPersistent::Kept() {
  if (!kept_) kept_ = std::make_unique<TKeptProperties>();
  return *kept_;
}

void TPersistent::ClearKept() { kept_.reset(); }

const TClassInfo& TUnknownComponent::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TUnknownComponent>("TUnknownComponent", &TComponent::StaticClassInfo()).Build();
  return info;
}

std::string TUnknownComponent::ClassName() const {
  const TKeptProperties* k = KeptOrNull();
  return k && !k->ClassName.empty() ? k->ClassName : std::string("TUnknownComponent");
}

// ---- reading --------------------------------------------------------------------------------

class TReader {
 public:
  TReader(TComponent& root, const TReadOptions& options, std::string& error,
          std::vector<std::string>* warnings)
      : root_(root), options_(options), error_(error), warnings_(warnings) {}

  bool ReadRoot(const TFormObject& form) {
    root_.loading_ = true;
    loaded_.push_back(&root_);
    root_.Name = form.Name;
    KeepHeader(form, root_);
    bool ok = ReadPropertyList(form.Properties, root_, ObjectLabel(root_));
    for (const auto& child : form.Children) {
      if (!ok) break;
      ok = ReadChild(child, root_);
    }
    for (TComponent* c : loaded_) c->loading_ = false;
    if (!ok) return false;
    for (TComponent* c : loaded_) c->Loaded();
    return true;
  }

  bool ReadPropertyList(const std::vector<TFormProperty>& props, TPersistent& obj,
                        const std::string& label) {
    for (const auto& prop : props)
      if (!ReadProperty(prop, obj, label)) return false;
    return true;
  }

 private:
  static std::string ObjectLabel(const TComponent& c) {
    return c.Name.empty() ? c.ClassName() : c.Name;
  }

  void KeepHeader(const TFormObject& form, TComponent& c) {
    if (!form.ClassName.empty() && !SameText(form.ClassName, c.ClassName()))
      c.Kept().ClassName = form.ClassName;
    if (form.Kind != TFormObjectKind::Object) c.Kept().Kind = form.Kind;
    if (form.ChildPos) c.Kept().ChildPos = form.ChildPos;
  }

  bool Problem(std::string msg) {
    if (options_.Strict) {
      error_ = std::move(msg);
      return false;
    }
    if (warnings_) warnings_->push_back(std::move(msg));
    return true;
  }

  bool ReadChild(const TFormObject& form, TComponent& parent) {
    TComponent* c = nullptr;
    if (form.Kind != TFormObjectKind::Object) c = root_.FindComponent(form.Name);
    if (!c) {
      const TClassInfo* cls = FindClass(form.ClassName);
      if (cls && cls->CreateComponent) {
        c = cls->CreateComponent(&root_);
      } else {
        if (!Problem("Class " + form.ClassName + " not found (object " + form.Name + ")"))
          return false;
        c = new TUnknownComponent(&root_);
        c->Kept().ClassName = form.ClassName;
      }
    }
    c->loading_ = true;
    loaded_.push_back(c);
    c->Name = form.Name;
    c->StreamParent = &parent == &root_ ? nullptr : &parent;
    KeepHeader(form, *c);
    if (!ReadPropertyList(form.Properties, *c, ObjectLabel(*c))) return false;
    for (const auto& child : form.Children)
      if (!ReadChild(child, *c)) return false;
    return true;
  }

  bool Invalid(const std::string& label, const TFormProperty& prop, const char* why) {
    return Problem("Invalid property value " + label + "." + prop.Name + ": " + why);
  }

  // Keeps a value the object's class does not know (or, reading leniently, one that does
  // not fit), so that writing the object back loses nothing.
  static void Keep(TPersistent& obj, const TFormProperty& prop) { obj.Kept().Props.push_back(prop); }

  bool ReadProperty(const TFormProperty& prop, TPersistent& obj, const std::string& label) {
    // Walk the qualified name through sub-objects.
    TPersistent* holder = &obj;
    std::string_view path = prop.Name;
    const TPropInfo* p = nullptr;
    for (;;) {
      const std::size_t dot = path.find('.');
      const std::string_view head = path.substr(0, dot);
      p = holder->ClassInfo().FindProp(head);
      if (!p) break;
      if (dot == std::string_view::npos) break;
      const std::string_view rest = path.substr(dot + 1);
      if (p->Kind == TPropKind::Strings && SameText(rest, "Strings")) return ReadStrings(prop, *p, *holder, label, obj);
      if (p->Kind != TPropKind::Object || !(holder = p->GetObject(*holder))) {
        p = nullptr;
        break;
      }
      path = rest;
    }
    if (!p || p->Kind == TPropKind::Object || p->Kind == TPropKind::Strings) {
      Keep(obj, prop);
      return true;
    }
    const TFormValue& v = prop.Value;
    switch (p->Kind) {
      case TPropKind::Integer:
        if (!v.IsInteger() || v.Type == TValueType::vaCurrency) break;
        if (v.Int < p->MinValue || v.Int > p->MaxValue) return OutOfRange(prop, obj, label);
        p->SetOrd(*holder, v.Int);
        return true;
      case TPropKind::Boolean:
        if (v.Type == TValueType::vaTrue || v.Type == TValueType::vaFalse) {
          p->SetOrd(*holder, v.Type == TValueType::vaTrue ? 1 : 0);
          return true;
        }
        if (v.Type == TValueType::vaIdent && (SameText(v.Str, "True") || SameText(v.Str, "False"))) {
          p->SetOrd(*holder, SameText(v.Str, "True") ? 1 : 0);
          return true;
        }
        break;
      case TPropKind::Float:
        if (v.IsFloat() || v.IsInteger()) {
          const long double f = v.IsInteger() && v.Type != TValueType::vaCurrency
                                    ? static_cast<long double>(v.Int)
                                    : v.AsFloat();
          p->SetFloat(*holder, static_cast<double>(f));
          return true;
        }
        break;
      case TPropKind::String:
        if (!v.IsString()) break;
        p->SetStr(*holder, v.AsString());
        return true;
      case TPropKind::Binary:
        if (v.Type != TValueType::vaBinary) break;
        p->SetStr(*holder, v.Str);
        return true;
      case TPropKind::Enum: {
        if (v.Type != TValueType::vaIdent) break;
        const int i = p->EnumType->IndexOf(v.Str);
        if (i < 0) {
          if (!Problem("Invalid property value " + label + "." + prop.Name + ": unknown " +
                       p->EnumType->TypeName + " value " + v.Str))
            return false;
          Keep(obj, prop);
          return true;
        }
        p->SetOrd(*holder, i);
        return true;
      }
      case TPropKind::Set: {
        if (v.Type != TValueType::vaSet) break;
        uint64_t bits = 0;
        for (const auto& e : v.Set) {
          const int i = p->EnumType->IndexOf(e);
          if (i < 0 || i >= 64) {
            if (!Problem("Invalid property value " + label + "." + prop.Name + ": unknown " +
                         p->EnumType->TypeName + " value " + e))
              return false;
            Keep(obj, prop);
            return true;
          }
          bits |= uint64_t{1} << i;
        }
        p->SetOrd(*holder, static_cast<int64_t>(bits));
        return true;
      }
      case TPropKind::Collection: {
        if (v.Type != TValueType::vaCollection) break;
        TCollection* coll = p->GetCollection(*holder);
        coll->Clear();
        for (std::size_t i = 0; i < v.Items.size(); ++i) {
          const auto& item = v.Items[i];
          TCollectionItem* it = coll->AddItem();
          if (item.Order) it->Kept().Order = item.Order;
          const std::string itemLabel = label + "." + prop.Name + "[" + std::to_string(i) + "]";
          if (!ReadPropertyList(item.Properties, *it, itemLabel)) return false;
        }
        return true;
      }
      case TPropKind::Event:
        return ReadEvent(prop, *p->GetEvent(*holder), label, obj);
      case TPropKind::Object:
      case TPropKind::Strings:
        break;
    }
    if (!Invalid(label, prop, ValueTypeName(v.Type))) return false;
    Keep(obj, prop);
    return true;
  }

  bool OutOfRange(const TFormProperty& prop, TPersistent& obj, const std::string& label) {
    if (!Problem("Invalid property value " + label + "." + prop.Name + ": " +
                 std::to_string(prop.Value.Int) + " is out of range"))
      return false;
    Keep(obj, prop);
    return true;
  }

  bool ReadStrings(const TFormProperty& prop, const TPropInfo& p, TPersistent& holder,
                   const std::string& label, TPersistent& obj) {
    std::vector<std::string> lines;
    if (!prop.Value.AsStrings(lines)) {
      if (!Invalid(label, prop, ValueTypeName(prop.Value.Type))) return false;
      Keep(obj, prop);
      return true;
    }
    TStringList* list = p.GetStrings(holder);
    list->Clear();
    for (auto& l : lines) list->Add(std::move(l));
    return true;
  }

  bool ReadEvent(const TFormProperty& prop, TEventBase& ev, const std::string& label,
                 TPersistent& obj) {
    const TFormValue& v = prop.Value;
    if (v.Type == TValueType::vaNil) {
      ev.MethodName.clear();
      ev.Unbind();
      return true;
    }
    if (v.Type != TValueType::vaIdent) {
      if (!Invalid(label, prop, ValueTypeName(v.Type))) return false;
      Keep(obj, prop);
      return true;
    }
    ev.MethodName = v.Str;
    ev.Unbind();
    const TMethodInfo* m = root_.ClassInfo().FindMethod(v.Str);
    if (!m)
      return Problem("Method " + v.Str + " not found in class " + root_.ClassName() +
                     " (event " + label + "." + prop.Name + ")");
    if (!ev.BindAny(m->MakeHandler(root_)))
      return Problem("Method " + v.Str + " of class " + root_.ClassName() +
                     " does not fit event " + label + "." + prop.Name);
    return true;
  }

  TComponent& root_;
  const TReadOptions& options_;
  std::string& error_;
  std::vector<std::string>* warnings_;
  std::vector<TComponent*> loaded_;
};

bool ReadComponent(const TFormObject& form, TComponent& root, const TReadOptions& options,
                   std::string& error, std::vector<std::string>* warnings) {
  error.clear();
  TReader reader(root, options, error, warnings);
  return reader.ReadRoot(form);
}

bool ReadComponentFromBytes(std::string_view bytes, TComponent& root, const TReadOptions& options,
                            std::string& error, std::vector<std::string>* warnings) {
  TFormObject form;
  TFormError ferr;
  if (!ReadForm(bytes, form, ferr)) {
    error = ferr.ToString();
    return false;
  }
  return ReadComponent(form, root, options, error, warnings);
}

bool ReadProperties(const std::vector<TFormProperty>& props, TPersistent& obj, TComponent& root,
                    const TReadOptions& options, std::string& error,
                    std::vector<std::string>* warnings) {
  error.clear();
  TReader reader(root, options, error, warnings);
  return reader.ReadPropertyList(props, obj, obj.ClassName());
}

// ---- writing --------------------------------------------------------------------------------

namespace {

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

void WritePropsInto(TPersistent& obj, std::vector<TFormProperty>& out, const std::string& prefix,
                    const std::set<std::string, CaseLess>& keptNames) {
  for (const TPropInfo* p : obj.ClassInfo().AllProps()) {
    const std::string name = prefix + p->Name;
    if (p->Kind == TPropKind::Object) {
      if (TPersistent* sub = p->GetObject(obj)) WritePropsInto(*sub, out, name + ".", keptNames);
      continue;
    }
    if (p->Kind == TPropKind::Strings) {
      const TStringList* list = p->GetStrings(obj);
      if (list->Count() > 0 && !keptNames.count(name + ".Strings"))
        out.push_back({name + ".Strings", TFormValue::Strings(list->ToVector())});
      continue;
    }
    if (keptNames.count(name)) continue;
    switch (p->Kind) {
      case TPropKind::Collection: {
        TCollection* coll = p->GetCollection(obj);
        std::vector<TFormCollectionItem> items;
        for (int i = 0; i < coll->Count(); ++i) {
          TCollectionItem* it = coll->Item(i);
          TFormCollectionItem fi;
          if (const TKeptProperties* k = it->KeptOrNull()) fi.Order = k->Order;
          WriteProperties(*it, fi.Properties);
          items.push_back(std::move(fi));
        }
        out.push_back({name, TFormValue::Collection(std::move(items))});
        break;
      }
      case TPropKind::Event: {
        const TEventBase* e = p->GetEvent(obj);
        if (!e->MethodName.empty()) out.push_back({name, TFormValue::Ident(e->MethodName)});
        break;
      }
      case TPropKind::Binary: {
        std::string data = p->GetStr(obj);
        if (!data.empty()) out.push_back({name, TFormValue::Binary(std::move(data))});
        break;
      }
      default:
        if (p->IsDefault(obj)) break;
        switch (p->Kind) {
          case TPropKind::Integer:
            out.push_back({name, TFormValue::Integer(p->GetOrd(obj))});
            break;
          case TPropKind::Boolean:
            out.push_back({name, TFormValue::Boolean(p->GetOrd(obj) != 0)});
            break;
          case TPropKind::Float:
            out.push_back({name, TFormValue::Extended(static_cast<long double>(p->GetFloat(obj)))});
            break;
          case TPropKind::String:
            out.push_back({name, TFormValue::String(p->GetStr(obj))});
            break;
          case TPropKind::Enum:
            out.push_back({name, TFormValue::Ident(p->EnumType->Ident(p->GetOrd(obj)))});
            break;
          case TPropKind::Set: {
            const auto bits = static_cast<uint64_t>(p->GetOrd(obj));
            std::vector<std::string> elems;
            for (std::size_t i = 0; i < p->EnumType->Idents.size() && i < 64; ++i)
              if ((bits >> i) & 1u) elems.push_back(p->EnumType->Idents[i]);
            out.push_back({name, TFormValue::SetOf(std::move(elems))});
            break;
          }
          default:
            break;
        }
    }
  }
}

TFormObject WriteObject(TComponent& c, TComponent& root) {
  TFormObject f;
  f.Name = c.Name;
  f.ClassName = c.ClassName();
  if (const TKeptProperties* k = c.KeptOrNull()) {
    if (!k->ClassName.empty()) f.ClassName = k->ClassName;
    f.Kind = k->Kind;
    f.ChildPos = k->ChildPos;
  }
  WriteProperties(c, f.Properties);
  for (int i = 0; i < root.ComponentCount(); ++i) {
    TComponent* child = root.Components(i);
    if (child == &c) continue;
    TComponent* parent = child->StreamParent ? child->StreamParent : &root;
    if (parent == &c) f.Children.push_back(WriteObject(*child, root));
  }
  return f;
}

}  // namespace

void WriteProperties(TPersistent& obj, std::vector<TFormProperty>& out, const std::string& prefix) {
  std::set<std::string, CaseLess> keptNames;
  const TKeptProperties* k = obj.KeptOrNull();
  if (k)
    for (const auto& p : k->Props) keptNames.insert(p.Name);
  WritePropsInto(obj, out, prefix, keptNames);
  if (k)
    for (const auto& p : k->Props) out.push_back({prefix + p.Name, p.Value});
}

TFormObject WriteComponent(TComponent& root) { return WriteObject(root, root); }

std::string ComponentToText(TComponent& root) { return WriteFormText(WriteComponent(root)); }

std::string ComponentToBinary(TComponent& root) { return WriteFormBinary(WriteComponent(root)); }

}  // namespace kst
