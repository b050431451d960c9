#include "KstIdeOpener.h"

namespace kst {

namespace {
TKstIdeOpener& Installed() {
  static TKstIdeOpener opener;
  return opener;
}
}  // namespace

TKstIdeOpener IdeOpener() { return Installed(); }
void SetIdeOpener(TKstIdeOpener Opener) { Installed() = Opener; }

bool IdeOpenFile(const std::string& FileName, bool IsProject, std::string& Error) {
  const TKstIdeOpener opener = Installed();
  if (!opener.Assigned()) {
    Error = "The IDE's action services are not available.";
    return false;
  }
  Error.clear();
  return opener.Code(opener.Data, FileName, IsProject, Error);
}

}  // namespace kst
