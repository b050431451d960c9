// Template and model folders made on disk for the wizard's tests and benchmarks: an
// installation root with "Wizard/dc/Templates" and "Wizard/Dx/Models", model folders holding
// a copy of a compiled test model and its three source files, and templates with their
// Template.ini.
#pragma once

#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "KstFiles.h"

namespace kst::test {

// The compiled test models (wizard/tests/models): "TestModelDirs", "TestModelPlain" ...
inline std::string TestModelBinary(const std::string& variant) {
  return std::string(KST_BINARY_DIR) + "/tests/kstw_models/" + variant + "/ooPinProj.ooP";
}

inline const std::vector<std::string>& AllModelFiles() {
  static const std::vector<std::string> files = {"ooPinProj.ooP", "ooPinProj.dpr", "ooPinProj_Pin.pas",
                                                 "ooPinProj_Pin.dfm"};
  return files;
}

class TCatalogRoot {
 public:
  explicit TCatalogRoot(std::filesystem::path root) : Root(std::move(root)) {
    std::filesystem::create_directories(Templates());
    std::filesystem::create_directories(Models());
  }
  std::filesystem::path Root;
  std::filesystem::path Templates() const { return Root / "Wizard" / "dc" / "Templates"; }
  std::filesystem::path Models() const { return Root / "Wizard" / "Dx" / "Models"; }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::string err;
    if (!WriteFileAtomic(path.string(), bytes, &err)) throw std::runtime_error(err);
  }

  // A model folder with the given files (the plugin binary is a copy of the compiled test
  // model variant) and, when support is not empty, its Support.ini.
  std::filesystem::path Model(const std::string& name, const std::string& variant = "TestModelDirs",
                              const std::vector<std::string>& files = AllModelFiles(),
                              const std::string& support = "") const {
    const std::filesystem::path dir = Models() / name;
    std::filesystem::create_directories(dir);
    for (const std::string& f : files) {
      if (SameFile(f, "ooPinProj.ooP"))
        std::filesystem::copy_file(TestModelBinary(variant), dir / f,
                                   std::filesystem::copy_options::overwrite_existing);
      else
        Write(dir / f, "{ " + f + " of the model " + name + " }\r\n");
    }
    if (!support.empty()) Write(dir / "Support.ini", support);
    return dir;
  }

  // A template folder holding Template.ini with the given text.
  std::filesystem::path TemplateIni(const std::string& folder, const std::string& text,
                                    const std::string& iniName = "Template.ini") const {
    const std::filesystem::path dir = Templates() / folder;
    Write(dir / iniName, text);
    return dir;
  }
  // A template in the layout the wizard writes: [Template] with Name and Model, then the
  // given sections ("[Declaration]\r\nValue=x\r\n" ...).
  std::filesystem::path Template(const std::string& folder, const std::string& name, const std::string& model,
                                 const std::string& sections = "") const {
    return TemplateIni(folder, "[Template]\r\nName=" + name + "\r\nModel=" + model + "\r\n" + sections);
  }

 private:
  static bool SameFile(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
  }
};

}  // namespace kst::test
