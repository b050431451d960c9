// The IDE's property editor base classes: an editor shows and sets one published property
// of the components selected in the Object Inspector. Editors for particular properties
// derive from the base that suits the property's type (string, integer, unsigned, word,
// float, class) and override the operations they change.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KstComponents.h"

namespace kst::ide {

enum TPropertyAttribute : std::uint8_t {
  paValueList,       // offers a list of values (GetValues)
  paSubProperties,   // has properties of its own
  paDialog,          // Edit opens a dialog
  paMultiSelect,     // may be shown when several components are selected
  paAutoUpdate,      // SetValue on every change, not only when accepted
  paSortList,        // the value list is shown sorted
  paReadOnly,        // the value cannot be typed
  paRevertable,      // may be reverted to the inherited value
  paFullWidthName,   // the name takes the whole row
};
using TPropertyAttributes = TSet<TPropertyAttribute>;

using TGetStrProc = std::function<void(const std::string&)>;

// A value the editor refuses; the Object Inspector shows the message.
class EPropertyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The type name of a published property as registrations name it: "string", "TStrings",
// "Integer", "Cardinal", "Word", "Byte", "Boolean", "Double", an enumeration's type name, or
// the class name of a sub-object.
std::string PropertyTypeName(const TPersistent& instance, const TPropInfo& prop);

class TPropertyEditor {
 public:
  TPropertyEditor() = default;
  virtual ~TPropertyEditor();
  TPropertyEditor(const TPropertyEditor&) = delete;
  TPropertyEditor& operator=(const TPropertyEditor&) = delete;

  // Set by the designer before any other call: the selected components and the property.
  void SetPropEntry(std::vector<TPersistent*> components, const TPropInfo* prop);

  virtual TPropertyAttributes GetAttributes();
  virtual std::string GetValue();
  virtual void GetValues(const TGetStrProc& Proc);
  virtual void SetValue(const std::string& Value);
  // The dialog button (paDialog) or a double click. The base steps a value list on to its
  // next value.
  virtual void Edit();
  // Whether every selected component holds the same value (true for one or none).
  virtual bool AllEqual();

  std::string GetName() const;
  int PropCount() const { return static_cast<int>(components_.size()); }
  TPersistent* GetComponent(int index) const;  // throws std::out_of_range
  const TPropInfo* GetPropInfo() const { return prop_; }

  // Values of the first selected component (or of component index); setting writes every
  // selected component and calls Modified.
  std::string GetStrValue() const { return GetStrValueAt(0); }
  std::string GetStrValueAt(int index) const;
  void SetStrValue(const std::string& value);
  std::int64_t GetOrdValue() const { return GetOrdValueAt(0); }
  std::int64_t GetOrdValueAt(int index) const;
  void SetOrdValue(std::int64_t value);
  double GetFloatValue() const { return GetFloatValueAt(0); }
  double GetFloatValueAt(int index) const;
  void SetFloatValue(double value);
  TStringList* GetStringsValue() const { return GetStringsValueAt(0); }
  TStringList* GetStringsValueAt(int index) const;
  TPersistent* GetObjectValue() const;

  // Called after every change; the Object Inspector refreshes on it.
  std::function<void()> OnModified;
  void Modified();

 private:
  std::vector<TPersistent*> components_;
  const TPropInfo* prop_ = nullptr;
};

class TOrdinalProperty : public TPropertyEditor {
 public:
  bool AllEqual() override;
};

// Whole numbers within the property's range; also the base of the unsigned and word editors.
class TIntegerProperty : public TOrdinalProperty {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;

 protected:
  virtual std::int64_t MinValue() const;
  virtual std::int64_t MaxValue() const;
};

class TCardinalProperty : public TIntegerProperty {
 protected:
  std::int64_t MinValue() const override { return 0; }
  std::int64_t MaxValue() const override { return 0xFFFFFFFFLL; }
};

class TWordProperty : public TIntegerProperty {
 protected:
  std::int64_t MinValue() const override { return 0; }
  std::int64_t MaxValue() const override { return 0xFFFF; }
};

class TFloatProperty : public TPropertyEditor {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  bool AllEqual() override;
};

class TStringProperty : public TPropertyEditor {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  bool AllEqual() override;
};

// An enumeration or a Boolean: the identifiers as the value list; anything else is refused.
class TEnumProperty : public TOrdinalProperty {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;

 private:
  std::vector<std::string> Idents() const;
};

// A set: shown as "[a,b]"; typed the same way, every element one of the set's identifiers.
class TSetProperty : public TOrdinalProperty {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// An event: the name of the method it is bound to, shown but not typed here.
class TMethodProperty : public TPropertyEditor {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

// Binary data (a picture's bytes): shown as "(Binary)", not typed.
class TBinaryProperty : public TPropertyEditor {
 public:
  TPropertyAttributes GetAttributes() override { return {paReadOnly}; }
  std::string GetValue() override { return "(Binary)"; }
};

// A sub-object or a string list: shown as "(" + its class name + ")".
class TClassProperty : public TPropertyEditor {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

}  // namespace kst::ide
