#include "KstFormDocument.h"

#include <unistd.h>

#include <filesystem>

#include "KstFiles.h"
#include "KstGuard.h"
#include "KstIdeRegistry.h"
#include "KstStreaming.h"
#include "KstStrings.h"

namespace kst::ide {

namespace {
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
}  // namespace

TIdeFormDocument::TIdeFormDocument() = default;
TIdeFormDocument::~TIdeFormDocument() { Close(); }

void TIdeFormDocument::Close() {
  root_.reset();
  fileName_.clear();
  bytes_.clear();
  warnings_.clear();
  format_ = TFormFormat::Unknown;
  hasHeader_ = false;
}

std::vector<TComponent*> TIdeFormDocument::Components() const {
  std::vector<TComponent*> out;
  if (!root_) return out;
  out.push_back(root_.get());
  for (int i = 0; i < root_->ComponentCount(); ++i) out.push_back(root_->Components(i));
  return out;
}

// The root's class: the form's own class when it is registered; else the registered
// custom module (a plugin module, a manager, a page base) that knows most of the root's
// values, as the designer opens a module of a class declared in source it does not run.
std::unique_ptr<TComponent> TIdeFormDocument::NewRoot(const TFormObject& form) const {
  if (const TClassInfo* cls = FindClass(form.ClassName); cls && cls->CreateComponent)
    return std::unique_ptr<TComponent>(cls->CreateComponent(nullptr));
  const TClassInfo* best = nullptr;
  std::size_t bestKnown = 0;
  for (const TCustomModuleRegistration& m : TIdeRegistry::Instance().CustomModules()) {
    if (!m.Class || !m.Class->CreateComponent) continue;
    std::size_t known = 0;
    for (const TFormProperty& p : form.Properties) {
      const std::string head = p.Name.substr(0, p.Name.find('.'));
      if (m.Class->FindProp(head)) ++known;
    }
    if (!best || known > bestKnown) {
      best = m.Class;
      bestKnown = known;
    }
  }
  if (best) return std::unique_ptr<TComponent>(best->CreateComponent(nullptr));
  return std::make_unique<TUnknownComponent>(nullptr);
}

bool TIdeFormDocument::Load(const std::string& bytes, std::unique_ptr<TComponent>& root,
                            std::string& error) {
  TFormObject form;
  TFormError fe;
  TFormFormat format = TFormFormat::Unknown;
  if (!ReadForm(bytes, form, fe, &format)) {
    error = fe.ToString();
    return false;
  }
  std::unique_ptr<TComponent> made = NewRoot(form);
  TReadOptions lenient;
  lenient.Strict = false;
  std::vector<std::string> warnings;
  if (!ReadComponent(form, *made, lenient, error, &warnings)) return false;
  format_ = format;
  if (format == TFormFormat::Binary) {
    TFormObject ignored;
    TFormError e2;
    ReadFormBinary(bytes, ignored, e2, &header_, &hasHeader_);
  } else {
    hasHeader_ = false;
  }
  warnings_ = std::move(warnings);
  root = std::move(made);
  return true;
}

bool TIdeFormDocument::Open(const std::string& fileName, std::string& error) {
  std::string bytes, why;
  // A pipe or device would hold the IDE until someone writes to it, and edits could not be
  // written back whole: only plain files (or links to them) are forms here.
  std::error_code ec;
  if (std::filesystem::exists(fileName, ec) && !FileExists(fileName)) {
    error = "The form file " + Quoted(fileName) + " cannot be read: it is not a plain file.";
    return false;
  }
  if (!ReadInputFile(fileName, bytes, &why, MaxFormFileSize)) {
    error = "The form file " + Quoted(fileName) + " cannot be read: " + why;
    return false;
  }
  if (DetectFormFormat(bytes) == TFormFormat::Unknown) {
    error = "The file " + Quoted(fileName) + " is not a form file (neither a text nor a binary form).";
    return false;
  }
  std::unique_ptr<TComponent> root;
  std::string reason;
  TIdeFormDocument probe;  // keeps this document as it is until the file has been read
  try {
    if (!probe.Load(bytes, root, reason)) {
      error = "The form file " + Quoted(fileName) + " cannot be read: " + reason;
      return false;
    }
  } catch (...) {
    error = "The form file " + Quoted(fileName) + " cannot be read: " + KstCurrentExceptionMessage();
    return false;
  }
  Close();
  fileName_ = fileName;
  bytes_ = std::move(bytes);
  format_ = probe.format_;
  hasHeader_ = probe.hasHeader_;
  header_ = probe.header_;
  warnings_ = probe.warnings_;
  root_ = std::move(root);
  ++generation_;
  return true;
}

std::string TIdeFormDocument::Render() {
  if (!root_) return {};
  if (format_ == TFormFormat::Binary) {
    const TFormObject form = WriteComponent(*root_);
    if (!hasHeader_) return WriteFormBinary(form);
    TFormResourceHeader h = header_;
    return WriteFormResource(form, &h);
  }
  return ComponentToText(*root_);
}

bool TIdeFormDocument::Revert(std::string& error) {
  std::unique_ptr<TComponent> root;
  if (!Load(bytes_, root, error)) return false;
  root_ = std::move(root);
  ++generation_;
  return true;
}

bool TIdeFormDocument::Save(std::string& error) {
  if (!root_) {
    error = "No form file is open.";
    return false;
  }
  const std::string name = Quoted(fileName_);
  auto refuse = [&](const std::string& why) {
    error = why;
    std::string again;
    if (!Revert(again)) error += " (" + again + ")";
    return false;
  };
  std::string fresh;
  try {
    fresh = Render();
  } catch (...) {
    return refuse("The form " + name + " cannot be written: " + KstCurrentExceptionMessage());
  }
  // What is written must read again, or the file would be lost to the designer.
  {
    std::unique_ptr<TComponent> check;
    std::string why;
    TIdeFormDocument probe;
    if (!probe.Load(fresh, check, why))
      return refuse("The form " + name + " was not written: the new form would not read back (" + why + ").");
  }
  std::string onDisk, why;
  if (!ReadInputFile(fileName_, onDisk, &why, MaxFormFileSize) || onDisk != bytes_)
    return refuse("The form file " + name +
                  " has changed on disk since it was opened; the change was not written. "
                  "Open the file again to edit it.");
  std::error_code ec;
  const auto perms = std::filesystem::status(fileName_, ec).permissions();
  const auto writeBits = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                         std::filesystem::perms::others_write;
  // A file nobody may write is read-only even for a user whom the system would let write it.
  if (ec || (perms & writeBits) == std::filesystem::perms::none || ::access(fileName_.c_str(), W_OK) != 0)
    return refuse("The form file " + name + " is read-only; the change was not written.");
  if (fresh == bytes_) return true;
  // Through a link the file it points to is replaced, so the link (and whatever else shares
  // that file through it) keeps seeing the form.
  if (!WriteOutputFile(fileName_, fresh, &why))
    return refuse("The form file " + name + " could not be written: " + why);
  bytes_ = std::move(fresh);
  return true;
}

}  // namespace kst::ide
