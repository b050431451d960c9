// What design-time packages register with the IDE: components by palette page, custom
// modules, property editors by property type, component class and property name, and
// hidden properties (a registration without editor). The Object Inspector and the component
// palette read it. Registrations made while a package's Register runs belong to that
// package and go when it is unloaded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KstComponents.h"
#include "KstPropEdit.h"

namespace kst::ide {

using TPropertyEditorFactory = std::function<std::unique_ptr<TPropertyEditor>()>;

struct TComponentRegistration {
  std::string Page;
  std::string ClassName;
  const TClassInfo* Class = nullptr;
  int Package = 0;  // 0: registered outside any package
};

struct TCustomModuleRegistration {
  std::string ClassName;
  const TClassInfo* Class = nullptr;
  std::string DesignerBase;  // "TCustomModule"
  int Package = 0;
};

struct TPropertyEditorRegistration {
  std::string PropertyType;   // "string", "TStrings", "Cardinal" ... (see PropertyTypeName)
  std::string ClassName;      // the component class it is for; empty: any class
  std::string PropertyName;   // empty: any property of the type
  std::string EditorClass;    // empty: no editor, the property is hidden
  TPropertyEditorFactory Create;
  int Package = 0;
  bool Hidden() const { return !Create; }
};

class TIdeRegistry {
 public:
  static TIdeRegistry& Instance();

  void RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes);
  void RegisterCustomModule(const TClassInfo& cls, const std::string& designerBase = "TCustomModule");
  // cls null: any class; empty name: any property of the type; factory empty: hidden.
  void RegisterPropertyEditor(const std::string& propertyType, const TClassInfo* cls,
                              const std::string& propertyName, const std::string& editorClass,
                              TPropertyEditorFactory factory);

  const std::vector<TComponentRegistration>& Components() const { return components_; }
  const std::vector<TCustomModuleRegistration>& CustomModules() const { return modules_; }
  const std::vector<TPropertyEditorRegistration>& PropertyEditors() const { return editors_; }
  // The palette pages in the order they were first registered.
  std::vector<std::string> PalettePages() const;
  std::vector<std::string> ComponentsOnPage(const std::string& page) const;

  // The registration that applies to a property of a component of class cls (matched with
  // its ancestors): one naming the property beats one for any property, one naming the class
  // (or a nearer ancestor) beats one for any class, and among equals the latest wins. Null
  // when none applies (the base editor for the type is then used).
  const TPropertyEditorRegistration* FindPropertyEditor(const std::string& propertyType,
                                                        const TClassInfo& cls,
                                                        const std::string& propertyName) const;
  bool IsPropertyHidden(const std::string& propertyType, const TClassInfo& cls,
                        const std::string& propertyName) const;
  // The editor for a property of the selected components: the registered one, else the base
  // editor for the property's type; null when the property is hidden. Ready for use.
  std::unique_ptr<TPropertyEditor> CreatePropertyEditor(std::vector<TPersistent*> components,
                                                        const TPropInfo& prop) const;

  // Package bookkeeping: registrations made between Begin and End belong to the package.
  void BeginPackage(int package) { current_ = package; }
  void EndPackage() { current_ = 0; }
  void RemovePackage(int package);
  void Clear();

  // Called after every change (the palette refreshes on it).
  std::function<void()> OnChange;

 private:
  void Changed();
  std::vector<TComponentRegistration> components_;
  std::vector<TCustomModuleRegistration> modules_;
  std::vector<TPropertyEditorRegistration> editors_;
  int current_ = 0;
};

// The registration procedures as packages call them.
void RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes);
void RegisterCustomModule(const TClassInfo& cls, const std::string& designerBase = "TCustomModule");
void RegisterPropertyEditor(const std::string& propertyType, const TClassInfo* cls,
                            const std::string& propertyName, const std::string& editorClass,
                            TPropertyEditorFactory factory);

// A factory for an editor class: RegisterPropertyEditor("string", ..., "TFoo", EditorOf<TFoo>()).
template <class E>
TPropertyEditorFactory EditorOf() {
  return [] { return std::unique_ptr<TPropertyEditor>(new E()); };
}

}  // namespace kst::ide
