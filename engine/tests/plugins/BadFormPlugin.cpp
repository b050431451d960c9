// A plugin whose form names an event handler its module class does not publish.
#include "KstEngine.h"

using namespace kst;

namespace {

class TkstBadForm : public TvltKst {
  KST_CLASS(TkstBadForm)
 public:
  explicit TkstBadForm(TComponent* AOwner) : TvltKst(AOwner) {}
};

const TClassInfo& TkstBadForm::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TkstBadForm>("TkstBadForm", &TvltKst::StaticClassInfo()).Build();
  return info;
}

class TkstNoForm : public TvltKst {
  KST_CLASS(TkstNoForm)
 public:
  explicit TkstNoForm(TComponent* AOwner) : TvltKst(AOwner) {}
};

const TClassInfo& TkstNoForm::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TkstNoForm>("TkstNoForm", &TvltKst::StaticClassInfo()).Build();
  return info;
}

}  // namespace

// Built twice: as BadForm.kst with the form below, and as NoForm.kst without any form.
extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() {
#ifdef KST_TEST_NO_FORM
  return new TkstNoForm(nullptr);
#else
  return new TkstBadForm(nullptr);
#endif
}
