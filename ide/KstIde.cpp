#include "KstIde.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "KstFiles.h"
#include "KstIdeOpener.h"
#include "KstResources.h"
#include "KstStrings.h"
#include "KstVars.h"

namespace kst::ide {

namespace {
QPointer<QWidget>& MainFormRef() {
  static QPointer<QWidget> form;
  return form;
}
std::string& VersionRef() {
  static std::string version = "7.0";
  return version;
}
struct TExpertClaim {
  const void* Owner = nullptr;
};
TExpertClaim& ExpertClaim() {
  static TExpertClaim claim;
  return claim;
}
struct TLogFollower {
  void (*Follow)(TLog&, void*) = nullptr;
  void* Context = nullptr;
};
TLogFollower& LogFollower() {
  static TLogFollower follower;
  return follower;
}
TIdeActionServices*& ServicesRef() {
  static TIdeActionServices* services = nullptr;
  return services;
}
}  // namespace

QWidget* IdeMainForm() { return MainFormRef().data(); }
void SetIdeMainForm(QWidget* form) { MainFormRef() = form; }

QMenuBar* FindMainMenu(QWidget* form) {
  if (!form) return nullptr;
  if (auto* mw = qobject_cast<QMainWindow*>(form))
    if (auto* bar = qobject_cast<QMenuBar*>(mw->menuWidget())) return bar;
  return form->findChild<QMenuBar*>();
}

QAction* FindMenuItem(QWidget* form, const std::string& name) {
  if (!form || name.empty()) return nullptr;
  const QString qname = QString::fromStdString(name);
  for (QObject* o : form->findChildren<QObject*>(qname)) {
    if (auto* a = qobject_cast<QAction*>(o)) return a;
    if (auto* m = qobject_cast<QMenu*>(o)) return m->menuAction();
  }
  return nullptr;
}

QWidget* MenuOfItem(QAction* item) {
  if (!item) return nullptr;
  for (QObject* o : item->associatedObjects()) {
    if (auto* m = qobject_cast<QMenu*>(o); m && m->menuAction() != item) return m;
    if (auto* b = qobject_cast<QMenuBar*>(o)) return b;
  }
  return nullptr;
}

bool IsSeparatorItem(const QAction* item) {
  return item && (item->isSeparator() || item->text() == QStringLiteral("-"));
}

bool ClaimIdeExpert(const void* owner) {
  TExpertClaim& c = ExpertClaim();
  if (!owner) return false;
  if (!c.Owner) c.Owner = owner;
  return c.Owner == owner;
}

void ReleaseIdeExpert(const void* owner) {
  TExpertClaim& c = ExpertClaim();
  if (owner && c.Owner == owner) c.Owner = nullptr;
}

void IdeFollowLog(TLog& log) {
  const TLogFollower& f = LogFollower();
  if (f.Follow) f.Follow(log, f.Context);
}

void SetIdeLogFollower(void (*follow)(TLog& log, void* context), void* context) {
  LogFollower() = {follow, context};
}

std::string IdeProductVersion() { return VersionRef(); }

bool SetIdeProductVersion(const std::string& version) {
  const std::string v = Trim(version);
  for (const char* known : {"5", "6", "7"}) {
    if (v == known || v == std::string(known) + ".0") {
      VersionRef() = std::string(known) + ".0";
      return true;
    }
  }
  return false;
}

char IdeVersionChar() { return VersionRef().empty() ? '7' : VersionRef()[0]; }

std::string IdeProgramPath() {
  if (QCoreApplication::instance()) {
    const QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty() && !args.first().isEmpty()) return args.first().toStdString();
  }
  return OriginalExeName();
}

bool IdeReadProductVersion(const std::string& programPath, std::string& version, std::string& error) {
  version.clear();
  // The running IDE answers with the version it was started as, whatever its file says.
  const std::string running = IdeProgramPath();
  if (!running.empty() && (programPath == running || programPath == OriginalExeName())) {
    version = IdeProductVersion();
    return true;
  }
  TKstResources res;
  if (!ReadLibraryResources(programPath, res, error)) return false;
  const TKstResource* ver = FindResource(res, rtVersion, VersionResourceName);
  if (!ver) {
    error = "\"" + programPath + "\" has no version information";
    return false;
  }
  version = TStringList(ver->data).Values("ProductVersion");
  if (version.empty()) {
    error = "\"" + programPath + "\" has no product version";
    return false;
  }
  return true;
}

TIdeActionServices::~TIdeActionServices() {
  if (ServicesRef() == this) SetIdeActionServices(nullptr);
}
TIdeActionServices* IdeActionServices() { return ServicesRef(); }
void SetIdeActionServices(TIdeActionServices* services) {
  ServicesRef() = services;
  // Plugins inside the IDE open files through the widget library's opener, which needs
  // nothing of this library: it is there exactly while the services are.
  const auto open = [](void*, const std::string& fileName, bool isProject, std::string& error) {
    TIdeActionServices* s = ServicesRef();
    if (!s) {
      error = "The IDE's action services are not available.";
      return false;
    }
    return isProject ? s->OpenProject(fileName, error) : s->OpenFile(fileName, error);
  };
  SetIdeOpener(services ? TKstIdeOpener{open, nullptr} : TKstIdeOpener{});
}

}  // namespace kst::ide

extern "C" __attribute__((visibility("default"))) kst::ide::TIdeActionServices* KstIdeActionServices() {
  return kst::ide::IdeActionServices();
}
