// The desktop plugin kstdesk.kst: its module TkstKstdesk, whose command "OpenDesktop"
// opens the desktop window inside whatever host loaded it (normally the IDE, through the
// menu grabber, which reads the hooker pairs of its ExtraInfo). The module's published
// values come from its own form resource (kstdesk_Pin.dfm).
#include <QPointer>

#include "KstEngine.h"
#include "kstdesk_frmMain.h"

using namespace kst;

namespace {

class TkstKstdesk;
TkstKstdesk* kstKstdesk = nullptr;  // the module of this library

class TkstKstdesk : public TvltKst {
  KST_CLASS(TkstKstdesk)
 public:
  explicit TkstKstdesk(TComponent* AOwner) : TvltKst(AOwner) {}
  ~TkstKstdesk() override {
    // A module freed without being finalised still takes its window with it.
    delete frmMain.data();
    if (kstKstdesk == this) kstKstdesk = nullptr;
  }

  void OpenDesktop(TCommand*, const TKstParams&, TKstMethodResult& Result) {
    Result = smrUnexpectedError;
    KstGuard(this, "TkstKstdesk", "OpenDesktop", &Result, [&](TKstStep& Step) {
      Step = 10;
      if (!frmMain) {
        frmMain = new TfrmMain(TDesktopKind::Plugin, this);
        Step = 20;
        frmMain->HostFileName = LibraryPath();
      }
      Step = 30;
      frmMain->show();
      frmMain->raise();
      frmMain->activateWindow();
      Result = smrOk;
    });
  }

  void kstKstdeskFinalize(TvltKst*, TKstMethodResult& Result) {
    Result = smrUnexpectedError;
    KstGuard(this, "TkstKstdesk", "OnFinalize", &Result, [&](TKstStep& Step) {
      Step = 10;
      if (frmMain) {
        frmMain->Closing = true;
        Step = 20;
        frmMain->close();
        Step = 30;
        delete frmMain.data();
      }
      Result = smrOk;
    });
  }

  QPointer<TfrmMain> frmMain;
};

}  // namespace

const TClassInfo& TkstKstdesk::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TkstKstdesk>("TkstKstdesk", &TvltKst::StaticClassInfo())
                                     .Method("OpenDesktop", &TkstKstdesk::OpenDesktop)
                                     .Method("kstKstdeskFinalize", &TkstKstdesk::kstKstdeskFinalize)
                                     .Build();
  return info;
}

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() {
  kstKstdesk = new TkstKstdesk(nullptr);
  return kstKstdesk;
}
