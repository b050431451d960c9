// A small component model: persistent objects with published-property tables declared per
// class, components with a name, an owner and owned components in order, collections of
// items, a registry of classes by name, and events that hold the name of the method they
// are bound to. The streaming layer (KstStreaming.h) reads a form's object tree into such
// objects and writes them back.
//
// A class declares itself with KST_CLASS inside its body and defines its table once:
//
//   class TFoo : public TComponent {
//     KST_CLASS(TFoo)
//    public:
//     explicit TFoo(TComponent* AOwner) : TComponent(AOwner) {}
//     std::string Caption;
//     int Count = 1;
//   };
//   const TClassInfo& TFoo::StaticClassInfo() {
//     static const TClassInfo info = TClassBuilder<TFoo>("TFoo", &TComponent::StaticClassInfo())
//         .Str("Caption", &TFoo::Caption)
//         .Int("Count", &TFoo::Count, 1)
//         .Build();
//     return info;
//   }
//   KST_REGISTER_CLASS(TFoo);   // creatable by class name while the library is loaded
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "KstStrings.h"

namespace kst {

class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TClassInfo;
struct TKeptProperties;  // values of a form that the object's class does not know

// ---- enumerations and sets ---------------------------------------------------------------

// The identifiers of an enumeration type, ordinal = index.
struct TEnumInfo {
  std::string TypeName;
  std::vector<std::string> Idents;
  int IndexOf(std::string_view ident) const;  // ignoring case; -1 when unknown
  std::string Ident(int64_t ordinal) const;   // "" when out of range
};

// A set of enumeration values (ordinals 0..63).
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E e : values) Include(e);
  }
  static constexpr TSet FromBits(uint64_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }
  constexpr uint64_t Bits() const { return bits_; }
  constexpr bool Contains(E e) const { return (bits_ >> static_cast<unsigned>(e)) & 1u; }
  constexpr void Include(E e) { bits_ |= uint64_t{1} << static_cast<unsigned>(e); }
  constexpr void Exclude(E e) { bits_ &= ~(uint64_t{1} << static_cast<unsigned>(e)); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool operator==(const TSet&) const = default;

 private:
  uint64_t bits_ = 0;
};

// ---- events ------------------------------------------------------------------------------

// An event property: the name of the handler method as a form stores it, and the handler
// bound to it. Reading a form binds the name to the published method of that name of the
// object being read (the root); code can also assign a handler directly.
class TEventBase {
 public:
  virtual ~TEventBase() = default;
  std::string MethodName;
  virtual std::type_index Signature() const = 0;
  virtual bool Assigned() const = 0;
  virtual void Unbind() = 0;
  // Binds a handler made by a published method (an std::function of the same signature
  // held in an std::any); false when the signature differs.
  virtual bool BindAny(const std::any& handler) = 0;
};

template <class Sig>
class TKstEvent;

template <class R, class... A>
class TKstEvent<R(A...)> final : public TEventBase {
 public:
  using Function = std::function<R(A...)>;
  Function Handler;

  TKstEvent() = default;
  TKstEvent(const TKstEvent&) = default;
  TKstEvent& operator=(const TKstEvent&) = default;
  TKstEvent& operator=(Function fn) {
    Handler = std::move(fn);
    return *this;
  }
  void Set(std::string methodName, Function fn) {
    MethodName = std::move(methodName);
    Handler = std::move(fn);
  }
  std::type_index Signature() const override { return typeid(R(A...)); }
  bool Assigned() const override { return static_cast<bool>(Handler); }
  void Unbind() override { Handler = nullptr; }
  bool BindAny(const std::any& handler) override {
    const auto* fn = std::any_cast<Function>(&handler);
    if (!fn) return false;
    Handler = *fn;
    return true;
  }
  template <class... Args>
  R operator()(Args&&... args) const {
    return Handler(std::forward<Args>(args)...);
  }
};

// ---- property and class tables ----------------------------------------------------------

enum class TPropKind {
  Integer,     // whole number within [MinValue, MaxValue]
  Boolean,
  Float,
  String,      // bytes
  Enum,        // ordinal, written as identifier
  Set,         // bits, written as a list of identifiers
  Strings,     // a string list, written as <Name>.Strings
  Object,      // a sub-object owned by its holder, its properties written as <Name>.<Prop>
  Collection,  // a collection of items
  Event,       // a method name
  Binary       // bytes written as binary data
};

struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::Integer;
  const TEnumInfo* EnumType = nullptr;  // Enum and Set
  int64_t MinValue = INT32_MIN;         // Integer
  int64_t MaxValue = INT32_MAX;
  // The default value; a property holding it is not written. A property without default
  // is always written (ordinal and float kinds); strings default to empty.
  std::optional<int64_t> DefaultOrd;
  std::optional<double> DefaultFloat;
  std::string DefaultStr;

  std::function<int64_t(const TPersistent&)> GetOrd;        // Integer, Boolean, Enum, Set
  std::function<void(TPersistent&, int64_t)> SetOrd;
  std::function<double(const TPersistent&)> GetFloat;       // Float
  std::function<void(TPersistent&, double)> SetFloat;
  std::function<std::string(const TPersistent&)> GetStr;    // String, Binary
  std::function<void(TPersistent&, const std::string&)> SetStr;
  std::function<TStringList*(TPersistent&)> GetStrings;     // Strings
  std::function<TPersistent*(TPersistent&)> GetObject;      // Object
  std::function<TCollection*(TPersistent&)> GetCollection;  // Collection
  std::function<TEventBase*(TPersistent&)> GetEvent;        // Event

  // Whether the object holds the default value, so that the property is not written.
  bool IsDefault(const TPersistent& obj) const;
};

// A published method: a handler that an event read from a form can be bound to by name.
struct TMethodInfo {
  std::string Name;
  std::type_index Signature = typeid(void);
  std::function<std::any(TPersistent&)> MakeHandler;  // an std::function bound to the object
};

class TClassInfo {
 public:
  std::string ClassName;
  const TClassInfo* Parent = nullptr;
  std::vector<TPropInfo> Props;  // declared by this class, in declaration order
  std::vector<TMethodInfo> Methods;
  // Creates a component of this class with the given owner; empty when the class cannot be
  // created by name (abstract classes, classes that are not components).
  std::function<TComponent*(TComponent* owner)> CreateComponent;

  bool InheritsFrom(const TClassInfo& other) const;
  // Every published property, ancestors' first, each in declaration order.
  std::vector<const TPropInfo*> AllProps() const;
  const TPropInfo* FindProp(std::string_view name) const;      // ignoring case
  const TMethodInfo* FindMethod(std::string_view name) const;  // ignoring case
};

// Builds the table of class C (derived from TPersistent) from its data members.
template <class C>
class TClassBuilder {
 public:
  TClassBuilder(std::string className, const TClassInfo* parent) {
    info_.ClassName = std::move(className);
    info_.Parent = parent;
    if constexpr (std::is_base_of_v<TComponent, C> && !std::is_abstract_v<C> &&
                  std::is_constructible_v<C, TComponent*>) {
      info_.CreateComponent = [](TComponent* owner) -> TComponent* { return new C(owner); };
    }
  }

  template <class T>
  TClassBuilder& Int(std::string name, T C::*field, std::optional<int64_t> def = 0) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    TPropInfo p = Base(std::move(name), TPropKind::Integer);
    p.MinValue = static_cast<int64_t>(std::numeric_limits<T>::min());
    p.MaxValue = std::numeric_limits<T>::max() > static_cast<uint64_t>(INT64_MAX)
                     ? INT64_MAX
                     : static_cast<int64_t>(std::numeric_limits<T>::max());
    p.DefaultOrd = def;
    p.GetOrd = [field](const TPersistent& o) {
      return static_cast<int64_t>(static_cast<const C&>(o).*field);
    };
    p.SetOrd = [field](TPersistent& o, int64_t v) { static_cast<C&>(o).*field = static_cast<T>(v); };
    return Add(std::move(p));
  }

  TClassBuilder& Bool(std::string name, bool C::*field, std::optional<bool> def = false) {
    TPropInfo p = Base(std::move(name), TPropKind::Boolean);
    if (def) p.DefaultOrd = *def ? 1 : 0;
    p.GetOrd = [field](const TPersistent& o) -> int64_t { return static_cast<const C&>(o).*field; };
    p.SetOrd = [field](TPersistent& o, int64_t v) { static_cast<C&>(o).*field = v != 0; };
    return Add(std::move(p));
  }

  TClassBuilder& Float(std::string name, double C::*field, std::optional<double> def = 0.0) {
    TPropInfo p = Base(std::move(name), TPropKind::Float);
    p.DefaultFloat = def;
    p.GetFloat = [field](const TPersistent& o) { return static_cast<const C&>(o).*field; };
    p.SetFloat = [field](TPersistent& o, double v) { static_cast<C&>(o).*field = v; };
    return Add(std::move(p));
  }

  TClassBuilder& Str(std::string name, std::string C::*field, std::string def = {}) {
    TPropInfo p = Base(std::move(name), TPropKind::String);
    p.DefaultStr = std::move(def);
    p.GetStr = [field](const TPersistent& o) { return static_cast<const C&>(o).*field; };
    p.SetStr = [field](TPersistent& o, const std::string& v) { static_cast<C&>(o).*field = v; };
    return Add(std::move(p));
  }

  TClassBuilder& Binary(std::string name, std::string C::*field) {
    TPropInfo p = Base(std::move(name), TPropKind::Binary);
    p.GetStr = [field](const TPersistent& o) { return static_cast<const C&>(o).*field; };
    p.SetStr = [field](TPersistent& o, const std::string& v) { static_cast<C&>(o).*field = v; };
    return Add(std::move(p));
  }

  template <class E>
  TClassBuilder& Enum(std::string name, E C::*field, const TEnumInfo& type,
                      std::type_identity_t<std::optional<E>> def = std::nullopt) {
    TPropInfo p = Base(std::move(name), TPropKind::Enum);
    p.EnumType = &type;
    if (def) p.DefaultOrd = static_cast<int64_t>(*def);
    p.GetOrd = [field](const TPersistent& o) {
      return static_cast<int64_t>(static_cast<const C&>(o).*field);
    };
    p.SetOrd = [field](TPersistent& o, int64_t v) { static_cast<C&>(o).*field = static_cast<E>(v); };
    return Add(std::move(p));
  }

  template <class E>
  TClassBuilder& Set(std::string name, TSet<E> C::*field, const TEnumInfo& type,
                     std::type_identity_t<TSet<E>> def = {}) {
    TPropInfo p = Base(std::move(name), TPropKind::Set);
    p.EnumType = &type;
    p.DefaultOrd = static_cast<int64_t>(def.Bits());
    p.GetOrd = [field](const TPersistent& o) {
      return static_cast<int64_t>((static_cast<const C&>(o).*field).Bits());
    };
    p.SetOrd = [field](TPersistent& o, int64_t v) {
      static_cast<C&>(o).*field = TSet<E>::FromBits(static_cast<uint64_t>(v));
    };
    return Add(std::move(p));
  }

  TClassBuilder& Strings(std::string name, TStringList C::*field) {
    TPropInfo p = Base(std::move(name), TPropKind::Strings);
    p.GetStrings = [field](TPersistent& o) { return &(static_cast<C&>(o).*field); };
    return Add(std::move(p));
  }

  template <class T>
  TClassBuilder& Object(std::string name, T C::*field) {
    static_assert(std::is_base_of_v<TPersistent, T>);
    TPropInfo p = Base(std::move(name), TPropKind::Object);
    p.GetObject = [field](TPersistent& o) -> TPersistent* { return &(static_cast<C&>(o).*field); };
    return Add(std::move(p));
  }

  template <class T>
  TClassBuilder& Collection(std::string name, T C::*field) {
    static_assert(std::is_base_of_v<TCollection, T>);
    TPropInfo p = Base(std::move(name), TPropKind::Collection);
    p.GetCollection = [field](TPersistent& o) -> TCollection* {
      return &(static_cast<C&>(o).*field);
    };
    return Add(std::move(p));
  }

  template <class Sig>
  TClassBuilder& Event(std::string name, TKstEvent<Sig> C::*field) {
    TPropInfo p = Base(std::move(name), TPropKind::Event);
    p.GetEvent = [field](TPersistent& o) -> TEventBase* { return &(static_cast<C&>(o).*field); };
    return Add(std::move(p));
  }

  // A published method that events read from a form can name.
  template <class R, class... A>
  TClassBuilder& Method(std::string name, R (C::*method)(A...)) {
    TMethodInfo m;
    m.Name = std::move(name);
    m.Signature = typeid(R(A...));
    m.MakeHandler = [method](TPersistent& o) -> std::any {
      C* self = &static_cast<C&>(o);
      return std::function<R(A...)>(
          [self, method](A... args) -> R { return (self->*method)(std::forward<A>(args)...); });
    };
    info_.Methods.push_back(std::move(m));
    return *this;
  }

  // A property with hand-written accessors.
  TClassBuilder& Custom(TPropInfo p) { return Add(std::move(p)); }

  TClassInfo Build() { return std::move(info_); }

 private:
  static TPropInfo Base(std::string name, TPropKind kind) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = kind;
    return p;
  }
  TClassBuilder& Add(TPropInfo p) {
    info_.Props.push_back(std::move(p));
    return *this;
  }
  TClassInfo info_;
};

// Declares the class table functions inside a class body.
#define KST_CLASS(Cls)                                                              \
 public:                                                                            \
  static const ::kst::TClassInfo& StaticClassInfo();                                \
  const ::kst::TClassInfo& ClassInfo() const override { return StaticClassInfo(); } \
                                                                                    \
 private:

// ---- persistent objects ------------------------------------------------------------------

class TPersistent {
 public:
  TPersistent();
  virtual ~TPersistent();
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;

  static const TClassInfo& StaticClassInfo();
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
  // The class name as written in a form; a stand-in for a class that is not registered
  // keeps the name it was read with.
  virtual std::string ClassName() const { return ClassInfo().ClassName; }
  bool InheritsFrom(const TClassInfo& cls) const { return ClassInfo().InheritsFrom(cls); }

  // Values read from a form that this object's class does not know, written back after
  // the known properties so that a round trip loses nothing.
  TKeptProperties& Kept();
  const TKeptProperties* KeptOrNull() const { return kept_.get(); }
  void ClearKept();

 private:
  std::unique_ptr<TKeptProperties> kept_;
};

// A dynamic_cast that reads like the platform's "as".
template <class T>
T* As(TPersistent* p) {
  return dynamic_cast<T*>(p);
}

class TComponent : public TPersistent {
  KST_CLASS(TComponent)
 public:
  explicit TComponent(TComponent* AOwner);
  // Frees the owned components (the last first) and leaves the owner's list.
  ~TComponent() override;

  std::string Name;
  int Tag = 0;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const;  // throws std::out_of_range
  int ComponentIndex() const;           // position in the owner's list, -1 without owner
  // The owned component of that name (ignoring case), or null.
  TComponent* FindComponent(std::string_view name) const;
  void InsertComponent(TComponent* c);  // takes ownership (leaves its former owner)
  void RemoveComponent(TComponent* c);  // gives up ownership without freeing
  // Frees the owned components, the last first. The destructor does it too; a derived class
  // whose components use its members calls it first in its own destructor.
  void DestroyComponents();

  // The component under which this one stands in a form (its owner when unset); used to
  // write nested objects back in place.
  TComponent* StreamParent = nullptr;

  // Called once the streaming layer has read this component's values.
  virtual void Loaded() {}
  bool Loading() const { return loading_; }
  bool Destroying() const { return destroying_; }

 private:
  friend class TReader;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  bool loading_ = false;
  bool destroying_ = false;
};

// ---- collections ------------------------------------------------------------------------

class TCollectionItem : public TPersistent {
  KST_CLASS(TCollectionItem)
 public:
  explicit TCollectionItem(TCollection* collection) : collection_(collection) {}
  TCollection* Collection() const { return collection_; }
  int Index() const;

 private:
  TCollection* collection_;
};

class TCollection : public TPersistent {
  KST_CLASS(TCollection)
 public:
  explicit TCollection(TPersistent* owner) : owner_(owner) {}
  ~TCollection() override;

  TPersistent* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Item(int i) const;  // throws std::out_of_range
  TCollectionItem* AddItem();
  void Delete(int i);
  void Clear();
  int IndexOf(const TCollectionItem* item) const;
  // The class of the items this collection makes.
  virtual const TClassInfo& ItemClass() const = 0;

 protected:
  virtual std::unique_ptr<TCollectionItem> NewItem() = 0;

 private:
  TPersistent* owner_;
  std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// A collection of items of class T (constructible from TCollection*).
template <class T>
class TOwnedCollection : public TCollection {
 public:
  using TCollection::TCollection;
  T* Add() { return static_cast<T*>(AddItem()); }
  T* Items(int i) const { return static_cast<T*>(Item(i)); }
  T* operator[](int i) const { return Items(i); }
  const TClassInfo& ItemClass() const override { return T::StaticClassInfo(); }

  class iterator {
   public:
    iterator(const TOwnedCollection* c, int i) : c_(c), i_(i) {}
    T* operator*() const { return c_->Items(i_); }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }

   private:
    const TOwnedCollection* c_;
    int i_;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, Count()); }

 protected:
  std::unique_ptr<TCollectionItem> NewItem() override { return std::make_unique<T>(this); }
};

// ---- class registry ----------------------------------------------------------------------

// Makes a class creatable by name. Several libraries may register classes of the same
// name; the latest registration wins until it is withdrawn.
void RegisterClass(const TClassInfo& cls);
void UnRegisterClass(const TClassInfo& cls);
const TClassInfo* FindClass(std::string_view className);  // ignoring case; null when absent

// Registers a class for the lifetime of the object: a library keeps one as a static, so
// that its classes are withdrawn when the library is unloaded.
class TClassRegistration {
 public:
  explicit TClassRegistration(const TClassInfo& cls) : cls_(cls) { RegisterClass(cls_); }
  ~TClassRegistration() { UnRegisterClass(cls_); }
  TClassRegistration(const TClassRegistration&) = delete;
  TClassRegistration& operator=(const TClassRegistration&) = delete;

 private:
  const TClassInfo& cls_;
};

#define KST_REGISTER_CLASS_CAT2(a, b) a##b
#define KST_REGISTER_CLASS_CAT(a, b) KST_REGISTER_CLASS_CAT2(a, b)
#define KST_REGISTER_CLASS(Cls)                                          \
  static ::kst::TClassRegistration KST_REGISTER_CLASS_CAT(kstClassReg_, \
                                                          __LINE__)(Cls::StaticClassInfo())

// ---- property access by (qualified) name ----------------------------------------------------

// Finds the property that a qualified name such as "ExtraInfo.Allocation" names, walking
// sub-objects; sets holder to the object that owns the final property. Null when any part
// is unknown.
const TPropInfo* FindPropPath(TPersistent& obj, std::string_view path, TPersistent*& holder);

// Property values as text, the way a form writes them: numbers in decimal, Booleans
// "True"/"False", enumerations by identifier, sets as "[a, b]", strings as they are,
// string lists as their text. Throws std::invalid_argument for an unknown property or a
// value that does not fit it.
std::string GetPropText(TPersistent& obj, std::string_view path);
void SetPropText(TPersistent& obj, std::string_view path, std::string_view value);

}  // namespace kst
