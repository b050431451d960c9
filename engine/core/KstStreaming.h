// Streaming between a form's object tree (KstForms.h) and components: reading a form into
// a root component (its properties, its child objects created by class name and owned by
// the root) and writing a component back into a form.
//
// Reading keeps what the classes do not know: properties a class does not publish are
// kept on the object and written back after its known properties; objects of classes not
// registered become stand-ins that keep their class name, properties and children. Events
// name the published methods of the root they are read into.
//
// Writing follows the original writer: properties in declaration order (ancestors' first),
// values equal to the property's default left out, sub-objects as qualified names
// ("ExtraInfo.Allocation"), string lists as "<Name>.Strings" when not empty, collections
// always, events by method name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KstComponents.h"
#include "KstForms.h"

namespace kst {

// What a persistent object keeps from the form it was read from, beyond its known values.
struct TKeptProperties {
  std::vector<TFormProperty> Props;   // unknown properties, qualified relative to the object
  std::string ClassName;              // the class name read, when it differs from the object's
  TFormObjectKind Kind = TFormObjectKind::Object;
  std::optional<TFormValue> ChildPos;  // "object X: TY [n]"
  std::optional<TFormValue> Order;     // "item [n]" of a collection item
};

// An object of a class that is not registered: it keeps everything it was read with.
class TUnknownComponent final : public TComponent {
  KST_CLASS(TUnknownComponent)
 public:
  explicit TUnknownComponent(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override;
};

struct TReadOptions {
  // Strict reading, as a module reads its own form: a value that does not fit its
  // property, an event naming no published method of the root (or one of another
  // signature) and an object of an unregistered class fail the read. Lenient reading (to
  // inspect a form) keeps such values unbound or as stand-ins and reports them as warnings.
  bool Strict = true;
};

// Reads form into root: root's name and properties, then its children (created by class
// name, owned by root), then Loaded() on every component read (root first). Returns
// false with a reason naming the object and property on failure; warnings (lenient reading)
// are appended to *warnings when given.
bool ReadComponent(const TFormObject& form, TComponent& root, const TReadOptions& options,
                   std::string& error, std::vector<std::string>* warnings = nullptr);
// Reads text or binary form bytes (with or without a resource header).
bool ReadComponentFromBytes(std::string_view bytes, TComponent& root, const TReadOptions& options,
                            std::string& error, std::vector<std::string>* warnings = nullptr);

// Writes root and the components it owns (nested as they were read) into a form tree.
TFormObject WriteComponent(TComponent& root);
std::string ComponentToText(TComponent& root);    // the text form
std::string ComponentToBinary(TComponent& root);  // "TPF0" and the object

// Reads the properties of one persistent object (a collection item, a sub-object) from
// form properties whose names are relative to it; events bind to root's methods.
bool ReadProperties(const std::vector<TFormProperty>& props, TPersistent& obj, TComponent& root,
                    const TReadOptions& options, std::string& error,
                    std::vector<std::string>* warnings = nullptr);
// Appends obj's properties (and those it kept) to out, names prefixed with prefix.
void WriteProperties(TPersistent& obj, std::vector<TFormProperty>& out,
                     const std::string& prefix = {});

}  // namespace kst
