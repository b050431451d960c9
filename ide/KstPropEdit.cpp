/*
 * Implements the base property editor and its stock descendants. Each editor holds the selected
 * components and one TPropInfo given by SetPropEntry, reads values from the first component
 * through the property's getter callbacks and writes every component through its setters, then
 * calls Modified. Typed text is parsed in SetValue, and a value it refuses becomes an
 * EPropertyError with the message. Asking for a kind of value the property has no getter or setter
 * for is refused the same way. PropertyTypeName maps a property's kind and range to the type name
 * registrations use.
 */
#include "KstPropEdit.h"

#include <cstdio>
#include <cstdlib>

#include "KstStrings.h"

namespace kst::ide {

// The Integer kind is named by its exact range: 0..255 gives "Byte", 0..65535 "Word" and
// 0..4294967295 "Cardinal". Any range reaching outside 32-bit signed gives "Int64", and anything
// else, e.g. -10..10, gives "Integer".
std::string PropertyTypeName(const TPersistent& instance, const TPropInfo& prop) {
  switch (prop.Kind) {
    case TPropKind::Integer:
      if (prop.MinValue == 0 && prop.MaxValue == 0xFF) return "Byte";
      if (prop.MinValue == 0 && prop.MaxValue == 0xFFFF) return "Word";
      if (prop.MinValue == 0 && prop.MaxValue == 0xFFFFFFFFLL) return "Cardinal";
      if (prop.MinValue < INT32_MIN || prop.MaxValue > INT32_MAX) return "Int64";
      return "Integer";
    case TPropKind::Boolean:
      return "Boolean";
    case TPropKind::Float:
      return "Double";
    case TPropKind::String:
    case TPropKind::Binary:
      return "string";
    case TPropKind::Enum:
    case TPropKind::Set:
      // Enumerations and sets take their enumeration type's name; without an enumeration type the
      // name is empty.
      return prop.EnumType ? prop.EnumType->TypeName : std::string();
    case TPropKind::Strings:
      return "TStrings";
    case TPropKind::Object:
      // A sub-object is named by the class of the object the getter returns for this instance;
      // without a getter, or on a null object, the name falls back to "TPersistent".
      if (prop.GetObject)
        if (TPersistent* o = prop.GetObject(const_cast<TPersistent&>(instance))) return o->ClassName();
      return "TPersistent";
    case TPropKind::Collection:
      return "TCollection";
    case TPropKind::Event:
      return "TNotifyEvent";
  }
  // Reached only for a kind value outside the listed cases.
  return {};
}

// ---- TPropertyEditor ------------------------------------------------------------------------

TPropertyEditor::~TPropertyEditor() = default;

// The component pointers are stored, not owned. With an empty list, every ...At getter throws
// std::out_of_range through GetComponent.
void TPropertyEditor::SetPropEntry(std::vector<TPersistent*> components, const TPropInfo* prop) {
  components_ = std::move(components);
  prop_ = prop;
}

// Base defaults: revertable only, a placeholder value text, no value list, and SetValue ignoring
// its input.
TPropertyAttributes TPropertyEditor::GetAttributes() { return {paRevertable}; }
std::string TPropertyEditor::GetValue() { return "(unknown)"; }
void TPropertyEditor::GetValues(const TGetStrProc&) {}
void TPropertyEditor::SetValue(const std::string&) {}

// Steps to the entry after the current one, matching ignoring case and wrapping around. With
// values A,B,C and current C, i=2 gives next=(2+1)%3=0, so A is set. A current value missing from
// the list leaves next at 0, so the first value is set.
void TPropertyEditor::Edit() {
  if (!GetAttributes().Contains(paValueList)) return;
  std::vector<std::string> values;
  GetValues([&](const std::string& v) { values.push_back(v); });
  if (values.empty()) return;
  const std::string current = GetValue();
  std::size_t next = 0;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (SameText(values[i], current)) {
      next = (i + 1) % values.size();
      break;
    }
  SetValue(values[next]);
}

// The base cannot compare values, so it answers true only for zero or one component; descendants
// compare the actual values.
bool TPropertyEditor::AllEqual() { return PropCount() <= 1; }

std::string TPropertyEditor::GetName() const { return prop_ ? prop_->Name : std::string(); }

// at() throws std::out_of_range for an index outside the selection, which is any index when the
// selection is empty.
TPersistent* TPropertyEditor::GetComponent(int index) const {
  return components_.at(static_cast<std::size_t>(index));
}

namespace {
// An editor used before SetPropEntry raises an EPropertyError here instead of dereferencing null.
const TPropInfo& Need(const TPropInfo* prop) {
  if (!prop) throw EPropertyError("The property editor has no property");
  return *prop;
}
}  // namespace

std::string TPropertyEditor::GetStrValueAt(int index) const {
  const TPropInfo& p = Need(prop_);
  // Every getter and setter checks the callback for its own kind first, so a wrong kind is
  // reported like a refused value.
  if (!p.GetStr) throw EPropertyError("Property " + p.Name + " is not a string");
  return p.GetStr(*GetComponent(index));
}

void TPropertyEditor::SetStrValue(const std::string& value) {
  const TPropInfo& p = Need(prop_);
  if (!p.SetStr) throw EPropertyError("Property " + p.Name + " is not a string");
  // An exception from one component's setter stops the loop, leaving earlier components written
  // and skipping Modified.
  for (TPersistent* c : components_) p.SetStr(*c, value);
  Modified();
}

std::int64_t TPropertyEditor::GetOrdValueAt(int index) const {
  const TPropInfo& p = Need(prop_);
  if (!p.GetOrd) throw EPropertyError("Property " + p.Name + " is not ordinal");
  return p.GetOrd(*GetComponent(index));
}

void TPropertyEditor::SetOrdValue(std::int64_t value) {
  const TPropInfo& p = Need(prop_);
  if (!p.SetOrd) throw EPropertyError("Property " + p.Name + " is not ordinal");
  for (TPersistent* c : components_) p.SetOrd(*c, value);
  Modified();
}

double TPropertyEditor::GetFloatValueAt(int index) const {
  const TPropInfo& p = Need(prop_);
  if (!p.GetFloat) throw EPropertyError("Property " + p.Name + " is not a number");
  return p.GetFloat(*GetComponent(index));
}

void TPropertyEditor::SetFloatValue(double value) {
  const TPropInfo& p = Need(prop_);
  if (!p.SetFloat) throw EPropertyError("Property " + p.Name + " is not a number");
  for (TPersistent* c : components_) p.SetFloat(*c, value);
  Modified();
}

TStringList* TPropertyEditor::GetStringsValueAt(int index) const {
  const TPropInfo& p = Need(prop_);
  if (!p.GetStrings) throw EPropertyError("Property " + p.Name + " is not a string list");
  return p.GetStrings(*GetComponent(index));
}

TPersistent* TPropertyEditor::GetObjectValue() const {
  const TPropInfo& p = Need(prop_);
  // Unlike the other getters, this returns null rather than throwing when there is no object
  // getter or no component.
  if (!p.GetObject || components_.empty()) return nullptr;
  return p.GetObject(*components_.front());
}

void TPropertyEditor::Modified() {
  if (OnModified) OnModified();
}

// ---- ordinal and integer ----------------------------------------------------------------------

bool TOrdinalProperty::AllEqual() {
  // Each other component is compared with the first; index 0 is read again on every pass.
  for (int i = 1; i < PropCount(); ++i)
    if (GetOrdValueAt(i) != GetOrdValue()) return false;
  return true;
}

TPropertyAttributes TIntegerProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }

std::string TIntegerProperty::GetValue() { return IntToStr(GetOrdValue()); }

// The limits are the property's declared MinValue and MaxValue, or the 32-bit signed limits when
// no property is set. TCardinalProperty and TWordProperty override them.
std::int64_t TIntegerProperty::MinValue() const {
  const TPropInfo* p = GetPropInfo();
  return p ? p->MinValue : INT32_MIN;
}

std::int64_t TIntegerProperty::MaxValue() const {
  const TPropInfo* p = GetPropInfo();
  return p ? p->MaxValue : INT32_MAX;
}

void TIntegerProperty::SetValue(const std::string& Value) {
  long long v = 0;
  // Surrounding blanks are ignored. On a 0..255 property, " 300 " parses to 300 and is then
  // refused with "Value must be between 0 and 255".
  if (!TryStrToInt64(Trim(Value), v))
    throw EPropertyError("'" + Value + "' is not a valid integer value");
  const std::int64_t lo = MinValue(), hi = MaxValue();
  if (v < lo || v > hi)
    throw EPropertyError("Value must be between " + IntToStr(lo) + " and " + IntToStr(hi));
  SetOrdValue(v);
}

// ---- float ------------------------------------------------------------------------------------

TPropertyAttributes TFloatProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }

std::string TFloatProperty::GetValue() {
  // The TCNumericScope lives across the formatting. %.15g keeps up to 15 significant digits, so
  // 0.1 shows as 0.1 and 1e20 as 1e+20.
  TCNumericScope c;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", GetFloatValue());
  return buf;
}

void TFloatProperty::SetValue(const std::string& Value) {
  TCNumericScope c;
  const std::string t = Trim(Value);
  char* end = nullptr;
  // strtod must consume the whole trimmed text, so "1.5x" stops at 'x' and is refused. An empty
  // text is refused even though strtod would yield 0.
  const double v = std::strtod(t.c_str(), &end);
  if (t.empty() || !end || *end != '\0')
    throw EPropertyError("'" + Value + "' is not a valid floating point value");
  SetFloatValue(v);
}

bool TFloatProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (GetFloatValueAt(i) != GetFloatValue()) return false;
  return true;
}

// ---- enumerations, sets and events ------------------------------------------------------------

std::vector<std::string> TEnumProperty::Idents() const {
  const TPropInfo* p = GetPropInfo();
  // Boolean properties use this editor, with False and True as ordinals 0 and 1.
  if (p && p->Kind == TPropKind::Boolean) return {"False", "True"};
  if (p && p->EnumType) return p->EnumType->Idents;
  return {};
}

TPropertyAttributes TEnumProperty::GetAttributes() {
  return {paMultiSelect, paValueList, paSortList, paRevertable};
}

std::string TEnumProperty::GetValue() {
  const std::vector<std::string> idents = Idents();
  const std::int64_t v = GetOrdValue();
  // An ordinal outside the identifier list is shown as its number.
  if (v >= 0 && v < static_cast<std::int64_t>(idents.size())) return idents[static_cast<std::size_t>(v)];
  return IntToStr(v);
}

void TEnumProperty::GetValues(const TGetStrProc& Proc) {
  for (const std::string& s : Idents()) Proc(s);
}

void TEnumProperty::SetValue(const std::string& Value) {
  const std::vector<std::string> idents = Idents();
  const std::string t = Trim(Value);
  // The trimmed text is matched ignoring case, and the identifier's index becomes the ordinal;
  // e.g. " true " sets 1 on a Boolean.
  for (std::size_t i = 0; i < idents.size(); ++i)
    if (SameText(idents[i], t)) {
      SetOrdValue(static_cast<std::int64_t>(i));
      return;
    }
  throw EPropertyError("Invalid property value '" + Value + "' for " + GetName());
}

TPropertyAttributes TSetProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }

std::string TSetProperty::GetValue() {
  const TPropInfo* p = GetPropInfo();
  // Bit i of the ordinal stands for identifier i, and only the first 64 identifiers are checked.
  // With identifiers a,b,c and bits 5 (binary 101), the text is "[a,c]".
  const auto bits = static_cast<std::uint64_t>(GetOrdValue());
  std::string out;
  if (p && p->EnumType)
    for (std::size_t i = 0; i < p->EnumType->Idents.size() && i < 64; ++i)
      if ((bits >> i) & 1u) out += (out.empty() ? "" : ",") + p->EnumType->Idents[i];
  return "[" + out + "]";
}

void TSetProperty::SetValue(const std::string& Value) {
  const TPropInfo* p = GetPropInfo();
  std::string t = Trim(Value);
  // The brackets are optional. The text is split on commas and each trimmed piece is looked up;
  // empty pieces, as in "[]" or "a,,b", are skipped.
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  std::uint64_t bits = 0;
  std::size_t start = 0;
  // The <= bound lets the piece after the last comma be read; after it, start becomes size+1 and
  // the loop ends.
  while (start <= t.size()) {
    std::size_t end = t.find(',', start);
    if (end == std::string::npos) end = t.size();
    const std::string ident = Trim(std::string_view(t).substr(start, end - start));
    if (!ident.empty()) {
      const int i = p && p->EnumType ? p->EnumType->IndexOf(ident) : -1;
      if (i < 0) throw EPropertyError("Invalid property value '" + Value + "' for " + GetName());
      bits |= std::uint64_t{1} << static_cast<unsigned>(i);
    }
    start = end + 1;
  }
  // The typed elements replace the whole set; they are not merged with the old bits.
  SetOrdValue(static_cast<std::int64_t>(bits));
}

TPropertyAttributes TMethodProperty::GetAttributes() { return {paMultiSelect, paReadOnly}; }

std::string TMethodProperty::GetValue() {
  const TPropInfo* p = GetPropInfo();
  // Only the first component's event is read. The text is empty when there is no event getter, no
  // component, or no bound event.
  if (!p || !p->GetEvent || PropCount() == 0) return {};
  const TEventBase* e = p->GetEvent(*GetComponent(0));
  return e ? e->MethodName : std::string();
}

// ---- string and class -------------------------------------------------------------------------

TPropertyAttributes TStringProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }
std::string TStringProperty::GetValue() { return GetStrValue(); }
void TStringProperty::SetValue(const std::string& Value) { SetStrValue(Value); }

bool TStringProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (GetStrValueAt(i) != GetStrValue()) return false;
  return true;
}

// Read-only with sub-properties; a string-list property, for instance, shows "(TStrings)".
TPropertyAttributes TClassProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paReadOnly}; }

std::string TClassProperty::GetValue() {
  const TPropInfo* p = GetPropInfo();
  // With no property or no component, the text is "()".
  if (!p || PropCount() == 0) return "()";
  return "(" + PropertyTypeName(*GetComponent(0), *p) + ")";
}

}  // namespace kst::ide
