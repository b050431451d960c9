// A tool of the desktop tests, built in several variants (its name, pane, group and icons
// come from its form resource and its build): it docks a form into the pane panel the
// desktop hands over, keeps the six dock values, and offers commands that take and give
// back the desktop's busy flag through the functions it was given and describe what it
// received. Variants throw while docking (DESK_TOOL_THROWS) or refuse to initialise
// (DESK_TOOL_INIT_FAILS).
#include <QLabel>
#include <QLayout>
#include <QPointer>

#include <stdexcept>

#include "KstEngine.h"

#ifndef DESK_TOOL_PANE
#define DESK_TOOL_PANE 0
#endif

using namespace kst;

namespace {

class TkstDeskTool : public TvltKst {
  KST_CLASS(TkstDeskTool)
 public:
  explicit TkstDeskTool(TComponent* AOwner) : TvltKst(AOwner) {}
  ~TkstDeskTool() override { delete form_.data(); }

  void kstDeskToolInitialize(TvltKst*, bool&, TKstMethodResult& Result) {
#ifdef DESK_TOOL_INIT_FAILS
    Result = smrUnexpectedError;
    Result.Message = "the tool refuses to start";
#else
    Result = smrOk;
#endif
  }

  void kstDeskToolFinalize(TvltKst*, TKstMethodResult& Result) {
    delete form_.data();
    LogIt("finalized " + DeepName, lkTrace);
    Result = smrOk;
  }

  void kstDeskToolMessage(TvltKst*, TKstMsgId MsgId, const TKstParams& Params, TKstMethodResult& Result) {
    Result = smrUnexpectedError;
    KstGuard(this, "TkstDeskTool", "OnMessage", &Result, [&](TKstStep& Step) {
      if (MsgId == 0xD001) {
        Step = 120;
        dock_ = Params;
        QWidget* panel = Var2Obj<QWidget>(Params.at(DESK_TOOL_PANE));
        Step = 130;
        if (!form_) {
          form_ = new QLabel(QString::fromStdString(DeepName));
          form_->setObjectName(QString::fromStdString("frm" + StringReplaceAll(DeepName, " ", "")));
          form_->setAlignment(Qt::AlignCenter);
        }
        form_->setParent(panel);
        if (panel->layout()) panel->layout()->addWidget(form_);
        form_->show();
#ifdef DESK_TOOL_THROWS
        Step = 140;
        throw std::runtime_error("the tool breaks while docking");
#endif
        LogIt("docked " + DeepName, lkTrace);
        Result = smrOk;
      } else if (MsgId == 0xD002) {
        Step = 200;
        if (form_) form_->hide();
        LogIt("undocked " + DeepName, lkTrace);
        Result = smrOk;
      }
    });
  }

  // Takes the busy flag without waiting or a message; the answer is "held" or "refused".
  void cmdHold(TCommand*, const TKstParams&, TKstMethodResult& Result) {
    Result = smrOk;
    Result.Message = Var2Code<bool(bool, bool)>(dock_.at(4))(false, false) ? "held" : "refused";
  }
  void cmdRelease(TCommand*, const TKstParams&, TKstMethodResult& Result) {
    Var2Code<void()>(dock_.at(5))();
    Result = smrOk;
  }
  // "Object:panMain Object:panSide Object:panStat Pointer Pointer Pointer busy=No"
  void cmdDescribe(TCommand*, const TKstParams&, TKstMethodResult& Result) {
    Result = smrOk;
    for (std::size_t i = 0; i < dock_.size(); ++i) {
      if (!Result.Message.empty()) Result.Message += " ";
      Result.Message += ValueKindName(dock_[i].Kind());
      if (i < 3)
        if (auto* w = Var2Obj<QWidget>(dock_[i])) Result.Message += ":" + w->objectName().toStdString();
    }
    if (dock_.size() == 6) Result.Message += std::string(" busy=") + LtYesNo[Var2Code<bool()>(dock_[3])()];
  }

 private:
  TKstParams dock_;
  QPointer<QLabel> form_;
};

}  // namespace

const TClassInfo& TkstDeskTool::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TkstDeskTool>("TkstDeskTool", &TvltKst::StaticClassInfo())
          .Method("kstDeskToolInitialize", &TkstDeskTool::kstDeskToolInitialize)
          .Method("kstDeskToolFinalize", &TkstDeskTool::kstDeskToolFinalize)
          .Method("kstDeskToolMessage", &TkstDeskTool::kstDeskToolMessage)
          .Method("cmdHold", &TkstDeskTool::cmdHold)
          .Method("cmdRelease", &TkstDeskTool::cmdRelease)
          .Method("cmdDescribe", &TkstDeskTool::cmdDescribe)
          .Build();
  return info;
}

#ifndef DESK_TOOL_NOT_PLUGIN
extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() { return new TkstDeskTool(nullptr); }
#endif
