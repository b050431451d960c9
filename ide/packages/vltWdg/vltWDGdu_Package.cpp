// The widget set's design-time package: one source, built once per IDE version
// (KST_IDE_VERSIONS names the versions a build is for). While it is loaded the widget set's
// classes can be read from forms.
#include "KstComponents.h"
#include "KstModule.h"
#include "vltWDGdu_Register.h"
#include "vltWdg_Classes.h"

#ifndef KST_IDE_VERSIONS
#error "KST_IDE_VERSIONS must name the IDE versions this build is for"
#endif

using namespace kst;
using namespace kst::wdg;

KST_REGISTER_CLASS(TvltFileInfo);
KST_REGISTER_CLASS(TvltSchemeAnchor);
KST_REGISTER_CLASS(TvltScheme);
KST_REGISTER_CLASS(TvltBevel);
KST_REGISTER_CLASS(TvltColorButton);
KST_REGISTER_CLASS(TvltEdit);
KST_REGISTER_CLASS(TvltLabel);
KST_REGISTER_CLASS(TvltGlassLabel);
KST_REGISTER_CLASS(TvltImageList);
KST_REGISTER_CLASS(TvltScrollBox);
KST_REGISTER_CLASS(TfrmCustomDirectivesBase);

extern "C" KST_PLUGIN_EXPORT const char* KstIdePackageVersions() { return KST_IDE_VERSIONS; }

extern "C" KST_PLUGIN_EXPORT void Register() {
  kst::ide::Register_Wdg_Components();
  kst::ide::Register_Wdg_Property_Editors();
}
