// The engine package's property editors: the About property opens the Kestrel about box;
// the others (folders, log file, startup command, languages, string lists) are shared
// with the widget set's package (KstPropEditors.h).
#pragma once

#include <string>

#include "KstPropEdit.h"

namespace kst::ide {

// Shows "Veltrano Kestrel v2.2.00" whatever is stored; the dialog button opens the about
// box through the package's expert.
class TPropEditorAboutKst : public TStringProperty {
 public:
  static constexpr const char* Text = "Veltrano Kestrel v2.2.00";
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  void Edit() override;
  bool AllEqual() override;
};

// The engine package's editor registrations and hidden properties.
void Register_Property_Editors();

}  // namespace kst::ide
