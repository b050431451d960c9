// kstform: converts form files between their text and binary forms, prints a form's object
// tree and checks a file.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KstFiles.h"
#include "KstForms.h"
#include "KstStrings.h"
#include "KstToolMain.h"

using namespace kst;

namespace {

const char* const kUsage =
    "Usage: kstform COMMAND [OPTIONS] FILE...\n"
    "\n"
    "Converts, prints and checks form files (.dfm), in text or binary form.\n"
    "\n"
    "Commands:\n"
    "  to-binary [--header | --no-header] IN OUT\n"
    "                   write the form IN (text or binary) as a binary form to OUT.\n"
    "                   A binary form file ending in .dfm gets the Windows resource\n"
    "                   header in front, as form files are stored on disk; other\n"
    "                   names get the bare form. --header / --no-header decide it.\n"
    "  to-text IN OUT   write the form IN (binary, with or without resource header,\n"
    "                   or text) as a text form to OUT (CR LF line ends).\n"
    "  tree FILE        print the object tree: objects with their classes and\n"
    "                   nesting, and the names and kinds of their properties.\n"
    "  check FILE...    tell what each file is and whether it is a valid form; bytes\n"
    "                   after the end of a form make it invalid.\n"
    "  --help           show this help.\n"
    "\n"
    "IN or FILE '-' reads standard input, OUT '-' writes standard output. A form file\n"
    "may hold up to 256 MiB; devices are not read. OUT is replaced whole, never left\n"
    "half-written; when OUT is a symbolic link its target is replaced and the link\n"
    "kept; a device or a pipe is written to as it is.\n"
    "\n"
    "Errors name the file and the position: line and column in a text form, byte\n"
    "offset in a binary form. The exit status is 0 on success, 1 when a file is\n"
    "not a valid form or cannot be read or written, 2 on wrong usage.\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "kstform: %s\n\n%s", problem, kUsage);
  return 2;
}

struct Loaded {
  TFormObject Root;
  TFormFormat Format = TFormFormat::Unknown;
  bool HasHeader = false;
  TFormResourceHeader Header;
  std::size_t Size = 0;
};

std::string Shown(const std::string& path) { return path == "-" ? "standard input" : path; }

// Room for a large input file, asked to come in large pages, so that reading it costs a
// handful of page faults instead of one per 4 KiB; ReadInputFile reads into it as it is.
// Nothing for standard input, small files or files it will refuse.
void ReserveForInput(const std::string& path, std::string& bytes) {
  struct stat st {};
  if (path == "-" || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size < (std::uint64_t{2} << 20) || size > kMaxInputBytes) return;
  bytes.reserve(static_cast<std::size_t>(size));
#ifdef MADV_HUGEPAGE
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data()) & ~std::uintptr_t{4095};
  const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + size + 4095) & ~std::uintptr_t{4095};
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint
#endif
}

// A file is one form from its first byte to its last: bytes after the form are an error, in
// a binary form as much as in a text form.
bool ReadBytes(const std::string& path, std::string& bytes) {
  ReserveForInput(path, bytes);
  std::string err;
  if (!ReadInputFile(path, bytes, &err)) {
    std::fprintf(stderr, "kstform: %s\n", err.c_str());
    return false;
  }
  return true;
}

bool NotAForm(const std::string& path) {
  std::fprintf(stderr,
               "kstform: %s: not a form file (neither a text form starting with 'object', "
               "'inherited' or 'inline' nor a binary form starting with TPF0)\n",
               Shown(path).c_str());
  return false;
}

bool Failed(const std::string& path, TFormFormat format, const TFormError& e) {
  std::fprintf(stderr, "kstform: %s: %s form: %s\n", Shown(path).c_str(),
               format == TFormFormat::Text ? "text" : "binary", e.ToString().c_str());
  return false;
}

bool Load(const std::string& path, const std::string& bytes, Loaded& out) {
  out.Size = bytes.size();
  out.Format = DetectFormFormat(bytes);
  TFormError e;
  bool ok = false;
  switch (out.Format) {
    case TFormFormat::Text: ok = ParseFormText(bytes, out.Root, e); break;
    case TFormFormat::Binary:
      ok = ReadFormBinaryExact(bytes, out.Root, e, &out.Header, &out.HasHeader);
      break;
    case TFormFormat::Unknown: return NotAForm(path);
  }
  return ok || Failed(path, out.Format, e);
}

bool Load(const std::string& path, Loaded& out) {
  std::string bytes;
  return ReadBytes(path, bytes) && Load(path, bytes, out);
}

bool Save(const std::string& path, const std::string& bytes) {
  std::string err;
  if (!WriteOutputFile(path, bytes, &err)) {
    std::fprintf(stderr, "kstform: %s\n", err.c_str());
    return false;
  }
  return true;
}

std::string Kind(const TFormValue& v) {
  switch (v.Type) {
    case TValueType::vaNull: return "null";
    case TValueType::vaList: {
      std::vector<std::string> lines;
      if (!v.List.empty() && v.AsStrings(lines)) return "string list, " + std::to_string(lines.size()) + " lines";
      return "list, " + std::to_string(v.List.size()) + " values";
    }
    case TValueType::vaInt8: return "integer (8 bits)";
    case TValueType::vaInt16: return "integer (16 bits)";
    case TValueType::vaInt32: return "integer (32 bits)";
    case TValueType::vaInt64: return "integer (64 bits)";
    case TValueType::vaExtended: return "extended";
    case TValueType::vaSingle: return "single";
    case TValueType::vaCurrency: return "currency";
    case TValueType::vaDate: return "date";
    case TValueType::vaString:
    case TValueType::vaLString: return "string, " + std::to_string(v.Str.size()) + " bytes";
    case TValueType::vaWString: return "wide string, " + std::to_string(v.WStr.size()) + " characters";
    case TValueType::vaUTF8String: return "UTF-8 string, " + std::to_string(v.Str.size()) + " bytes";
    case TValueType::vaIdent: return "identifier " + v.Str;
    case TValueType::vaFalse: return "False";
    case TValueType::vaTrue: return "True";
    case TValueType::vaNil: return "nil";
    case TValueType::vaBinary: return "binary data, " + std::to_string(v.Str.size()) + " bytes";
    case TValueType::vaSet: return "set of " + std::to_string(v.Set.size());
    case TValueType::vaCollection: return "collection, " + std::to_string(v.Items.size()) + " items";
  }
  return "?";
}

void PrintProperties(const std::vector<TFormProperty>& props, const std::string& indent) {
  for (const auto& p : props) {
    std::printf("%s%s: %s\n", indent.c_str(), p.Name.c_str(), Kind(p.Value).c_str());
    if (p.Value.Type == TValueType::vaCollection) {
      for (std::size_t i = 0; i < p.Value.Items.size(); ++i) {
        const auto& item = p.Value.Items[i];
        std::printf("%s  item %zu\n", indent.c_str(), i);
        PrintProperties(item.Properties, indent + "    ");
      }
    }
  }
}

void PrintObject(const TFormObject& o, const std::string& indent) {
  const char* kind = o.Kind == TFormObjectKind::Inherited ? "inherited"
                     : o.Kind == TFormObjectKind::Inline  ? "inline"
                                                          : "object";
  std::printf("%s%s %s%s%s", indent.c_str(), kind, o.Name.c_str(), o.Name.empty() ? "" : ": ",
              o.ClassName.c_str());
  if (o.ChildPos) std::printf(" [%lld]", static_cast<long long>(o.ChildPos->Int));
  std::printf("\n");
  PrintProperties(o.Properties, indent + "  ");
  for (const auto& c : o.Children) PrintObject(c, indent + "  ");
}

void Count(const TFormObject& o, std::size_t& objects, std::size_t& props) {
  ++objects;
  props += o.Properties.size();
  for (const auto& c : o.Children) Count(c, objects, props);
}

std::string Describe(const Loaded& l) {
  if (l.Format == TFormFormat::Text) return "text form";
  return l.HasHeader ? "binary form with resource header '" + l.Header.Name + "'" : "binary form";
}

int ToBinary(const std::vector<std::string>& args) {
  int header = -1;  // -1: by the output's name
  std::vector<std::string> files;
  for (const auto& a : args) {
    if (a == "--header") header = 1;
    else if (a == "--no-header") header = 0;
    else if (a.size() > 1 && a[0] == '-') return Usage(("unknown option " + a).c_str());
    else files.push_back(a);
  }
  if (files.size() != 2) return Usage("to-binary needs IN and OUT");
  if (header < 0) header = SameText(ExtractFileExt(files[1]), ".dfm") ? 1 : 0;
  std::string bytes;
  if (!ReadBytes(files[0], bytes)) return 1;
  if (DetectFormFormat(bytes) == TFormFormat::Text) {
    // Written as it is read: no tree of the whole form.
    std::string out;
    TFormError e;
    if (!ConvertFormTextToBinary(bytes, out, e, header == 1))
      return Failed(files[0], TFormFormat::Text, e) ? 0 : 1;
    bytes = std::string();
    return Save(files[1], out) ? 0 : 1;
  }
  Loaded l;
  if (!Load(files[0], bytes, l)) return 1;
  // A binary form that came with a header keeps its name and flags.
  const std::string out = header ? WriteFormResource(l.Root, l.HasHeader ? &l.Header : nullptr)
                                 : WriteFormBinary(l.Root);
  return Save(files[1], out) ? 0 : 1;
}

int ToText(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("to-text needs IN and OUT");
  std::string bytes;
  if (!ReadBytes(args[0], bytes)) return 1;
  std::string text;
  TFormError e;
  switch (DetectFormFormat(bytes)) {
    case TFormFormat::Unknown: NotAForm(args[0]); return 1;
    case TFormFormat::Binary:
      // Written as it is read: no tree of the whole form.
      if (!ConvertFormBinaryToText(bytes, text, e, true)) return Failed(args[0], TFormFormat::Binary, e) ? 0 : 1;
      break;
    case TFormFormat::Text: {
      Loaded l;
      if (!Load(args[0], bytes, l)) return 1;
      text = WriteFormText(l.Root);
      break;
    }
  }
  bytes = std::string();
  // The reader refuses what text cannot hold; this makes sure no text is written that
  // would not read back, whatever slipped through.
  if (!CheckFormText(text, e)) {
    std::fprintf(stderr, "kstform: %s: the form cannot be written as text that reads back (%s); "
                 "nothing was written\n", Shown(args[0]).c_str(), e.ToString().c_str());
    return 1;
  }
  return Save(args[1], text) ? 0 : 1;
}

int Tree(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("tree needs one FILE");
  Loaded l;
  if (!Load(args[0], l)) return 1;
  std::printf("%s: %s\n", Shown(args[0]).c_str(), Describe(l).c_str());
  PrintObject(l.Root, "");
  return 0;
}

int Check(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("check needs at least one FILE");
  int rc = 0;
  for (const auto& f : args) {
    Loaded l;
    if (!Load(f, l)) {
      rc = 1;
      continue;
    }
    std::size_t objects = 0, props = 0;
    Count(l.Root, objects, props);
    std::printf("%s: valid %s, %zu bytes: %s: %s, %zu object%s, %zu propert%s\n", Shown(f).c_str(),
                Describe(l).c_str(), l.Size, l.Root.Name.c_str(), l.Root.ClassName.c_str(), objects,
                objects == 1 ? "" : "s", props, props == 1 ? "y" : "ies");
  }
  return rc;
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  const std::string cmd = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  if (cmd == "to-binary") return ToBinary(args);
  if (cmd == "to-text") return ToText(args);
  if (cmd == "tree") return Tree(args);
  if (cmd == "check") return Check(args);
  return Usage(("unknown command " + cmd).c_str());
}

int main(int argc, char** argv) {
  return RunToolMain("kstform", [&] { return Main(argc, argv); });
}
