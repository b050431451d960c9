// The engine's design-time package: registers the engine's components with the IDE and
// runs the IDE expert. One source, built once per IDE version (KST_IDE_VERSIONS names the
// versions a build is for).
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include "KstEngine.h"
#include "KstIde.h"
#include "KstIdeRegistry.h"
#include "KstManager.h"
#include "vltKSTdu_Expert.h"
#include "vltKSTdu_PropEditors.h"

#ifndef KST_IDE_VERSIONS
#error "KST_IDE_VERSIONS must name the IDE versions this build is for"
#endif

namespace kst::ide {

namespace {

// An hourglass for as long as it lives (only where there is a GUI to show it).
class THourglass {
 public:
  THourglass() : on_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (on_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~THourglass() {
    if (on_) QGuiApplication::restoreOverrideCursor();
  }
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;

 private:
  bool on_;
};

// The expert unit's initialisation and finalisation: they run when the IDE loads and
// unloads the package.
struct TExpertUnit {
  TExpertUnit() {
    if (ExpertRef() || !ClaimIdeExpert(this)) return;
    THourglass busy;
    ExpertRef() = new TExpertObject();
  }
  ~TExpertUnit() {
    TExpertObject* expert = ExpertRef();
    if (!expert) return;
    // Without an application (the process is ending) there is no GUI left to take down.
    if (QCoreApplication::instance()) {
      {
        THourglass busy;
        expert->Unload_Plugins_And_Manager();
      }
      QCoreApplication::processEvents();
      delete expert;
    }
    ExpertRef() = nullptr;
    ReleaseIdeExpert(this);
  }
};
TExpertUnit ExpertUnit;

}  // namespace

}  // namespace kst::ide

using namespace kst;
using namespace kst::ide;

extern "C" KST_PLUGIN_EXPORT const char* KstIdePackageVersions() { return KST_IDE_VERSIONS; }

extern "C" KST_PLUGIN_EXPORT void Register() {
  RegisterComponents("Veltrano", {&TvltKstMan::StaticClassInfo()});
  RegisterCustomModule(TvltKstMan::StaticClassInfo(), "TCustomModule");
  RegisterCustomModule(TvltKst::StaticClassInfo(), "TCustomModule");
  Register_Property_Editors();
  if (TExpertObject* expert = Expert(); expert && !expert->StartTimerObject()) expert->StartTimer();
}

// The expert of the package, for the property editors and for a host that drives it.
extern "C" KST_PLUGIN_EXPORT kst::ide::TExpertObject* vltKstExpert() { return Expert(); }
