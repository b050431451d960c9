// Pieces shared by the text and binary halves of the form code; not part of the API.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "KstForms.h"

namespace kst::forms_detail {

std::size_t ResourceHeaderLength(std::string_view bytes, TFormResourceHeader* header);

// Receives the objects of a form as a reader meets them, so that a conversion can write
// each one out and forget it instead of holding the whole tree: Open gets an object with
// its own properties (its children follow as further Open/Close pairs), Close its end.
struct ObjectSink {
  virtual ~ObjectSink() = default;
  virtual void Open(const TFormObject& obj, int level) = 0;
  virtual void Close(int level) = 0;
};

bool ParseFormTextTo(std::string_view text, ObjectSink& sink, TFormError& error);
// As ReadFormBinary / ReadFormBinaryExact, handing the objects to sink.
bool ReadFormBinaryTo(std::string_view bytes, ObjectSink& sink, TFormError& error, bool exact,
                      TFormResourceHeader* header, bool* hasHeader);

// A byte or two of a form can stand for a value, property or item of a few hundred bytes
// in memory, so a hostile form could ask for gigabytes: the readers count what they hold
// and refuse beyond a generous multiple of the input, long before memory runs out.
constexpr std::size_t kHoldBase = std::size_t{16} << 20;
constexpr std::size_t kHoldPerByte = 32;
inline std::size_t HoldBudget(std::size_t inputSize) { return kHoldBase + kHoldPerByte * inputSize; }
inline std::string HoldMessage(std::size_t budget) {
  return "The form holds more values than its size allows (it would take more than " +
         std::to_string(budget >> 20) + " MiB in memory)";
}

// An object emptied for reuse, keeping the room its name and property list had.
inline TFormObject& Reset(TFormObject& obj) {
  obj.Kind = TFormObjectKind::Object;
  obj.Name.clear();
  obj.ClassName.clear();
  obj.ChildPos.reset();
  obj.Properties.clear();
  obj.Children.clear();
  return obj;
}

// Sinks that write the objects they get in the text and the binary form.
void TextOpen(std::string& out, const TFormObject& obj, int level);
void TextClose(std::string& out, int level);
void BinaryOpen(std::string& out, const TFormObject& obj);
void BinaryClose(std::string& out);

}  // namespace kst::forms_detail
