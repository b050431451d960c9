// The binary form reader on any bytes. Whatever reads must write back to a binary form
// that reads to the same tree, and must turn into text that reads back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "KstForms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kst::TFormObject root;
  kst::TFormError error;
  (void)kst::DetectFormFormat(bytes);
  if (!kst::ReadFormBinary(bytes, root, error)) {
    if (error.Offset < 0 || static_cast<std::size_t>(error.Offset) > size || error.Message.empty())
      std::abort();
    return 0;
  }
  const std::string written = kst::WriteFormBinary(root);
  kst::TFormObject again;
  if (!kst::ReadFormBinary(written, again, error) || !(again == root)) std::abort();
  if (kst::WriteFormBinary(again) != written) std::abort();
  // The reader refuses names and numbers that the text form cannot hold.
  kst::TFormObject fromText;
  if (!kst::ParseFormText(kst::WriteFormText(root), fromText, error)) std::abort();
  // The exact read agrees with the plain one wherever the form fills the bytes.
  kst::TFormObject exact;
  if (kst::ReadFormBinaryExact(bytes, exact, error) && !(exact == root)) std::abort();
  return 0;
}
