// The text form parser on any bytes. Whatever parses must survive the way through the
// writers: text written from the tree parses to the same tree, and so does its binary form.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "KstForms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kst::TFormObject root;
  kst::TFormError error;
  (void)kst::DetectFormFormat(text);
  if (!kst::ParseFormText(text, root, error)) {
    if (error.Line < 1 || error.Column < 1 || error.Message.empty()) std::abort();
    return 0;
  }
  kst::TFormObject again;
  if (!kst::ParseFormText(kst::WriteFormText(root), again, error) || !(again == root)) std::abort();
  kst::TFormObject fromBinary;
  if (!kst::ReadFormBinary(kst::WriteFormBinary(root), fromBinary, error) || !(fromBinary == root))
    std::abort();
  return 0;
}
