// A plugin library of the file-information tests: its module form, a side pane form, a
// version resource, icons and a menu bitmap. The reader reads it without running it; a
// test also loads it, to see that the running module holds the values the reader found.
#include "KstModule.h"

namespace {

class TkstResPlugin : public kst::TvltKst {
  KST_CLASS(TkstResPlugin)
 public:
  explicit TkstResPlugin(kst::TComponent* AOwner) : TvltKst(AOwner) {}
  void kstResPluginOpenThing(kst::TCommand*, const kst::TKstParams&, kst::TKstMethodResult& Result) {
    Result = kst::smrOk;
  }
  void kstResPluginReset(kst::TCommand*, const kst::TKstParams&, kst::TKstMethodResult& Result) {
    Result = kst::smrOk;
  }
};

}  // namespace

const kst::TClassInfo& TkstResPlugin::StaticClassInfo() {
  static const kst::TClassInfo info =
      kst::TClassBuilder<TkstResPlugin>("TkstResPlugin", &kst::TvltKst::StaticClassInfo())
          .Method("kstResPluginOpenThing", &TkstResPlugin::kstResPluginOpenThing)
          .Method("kstResPluginReset", &TkstResPlugin::kstResPluginReset)
          .Build();
  return info;
}

extern "C" KST_PLUGIN_EXPORT kst::TvltKst* RegisterKestrel() { return new TkstResPlugin(nullptr); }
