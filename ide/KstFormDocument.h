// A form file opened in the IDE's designer: read into components (the root a custom module
// of the registered kinds, its children created by class name), shown in the Object
// Inspector and written back whole after every change, in the format it came in (text
// stays text, binary stays binary, with its resource header when it had one).
//
// Writing is all or nothing: the new form is built and read back in memory first, the file
// is replaced atomically, and a file that changed on disk since it was read, that cannot be
// written or whose new form would not read back is refused. After a refusal the components
// return to what the file holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KstComponents.h"
#include "KstForms.h"

namespace kst::ide {

class TIdeFormDocument {
 public:
  // Form files larger than this are refused when they are opened.
  static constexpr std::uint64_t MaxFormFileSize = std::uint64_t{64} << 20;

  TIdeFormDocument();
  ~TIdeFormDocument();
  TIdeFormDocument(const TIdeFormDocument&) = delete;
  TIdeFormDocument& operator=(const TIdeFormDocument&) = delete;

  // Reads a text or binary form file. False with a message naming the file on failure
  // (the document stays as it was).
  bool Open(const std::string& fileName, std::string& error);
  void Close();
  bool IsOpen() const { return root_ != nullptr; }

  const std::string& FileName() const { return fileName_; }
  TFormFormat Format() const { return format_; }
  bool HasResourceHeader() const { return hasHeader_; }
  // The root and the components it owns, in order.
  TComponent* Root() const { return root_.get(); }
  std::vector<TComponent*> Components() const;
  // Problems met while reading (values of unknown properties kept, unknown classes).
  const std::vector<std::string>& Warnings() const { return warnings_; }

  // Writes the components back to the file. On failure (the message names the file and
  // the reason) the file is left as it was and the components are read again from it, so
  // that what is shown is what the file holds; pointers to the old components are invalid
  // then (Reverted() tells).
  bool Save(std::string& error);
  // The bytes the components would be written as, in the document's format.
  std::string Render();
  // Reads the components again from the bytes last read or written.
  bool Revert(std::string& error);
  // Counts the times the components were read again, so that a view can rebuild.
  int Generation() const { return generation_; }

 private:
  bool Load(const std::string& bytes, std::unique_ptr<TComponent>& root, std::string& error);
  std::unique_ptr<TComponent> NewRoot(const TFormObject& form) const;

  std::string fileName_;
  std::string bytes_;  // what the file held when last read or written
  TFormFormat format_ = TFormFormat::Unknown;
  bool hasHeader_ = false;
  TFormResourceHeader header_;
  std::unique_ptr<TComponent> root_;
  std::vector<std::string> warnings_;
  int generation_ = 0;
};

}  // namespace kst::ide
