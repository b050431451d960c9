// The widget set's design-time registrations: its components on the palette page
// "Veltrano Wdg", the custom-directives page base as a custom module, the number-display
// and string-list editors of its properties, and the properties it hides.
#pragma once

namespace kst::ide {

void Register_Wdg_Components();
void Register_Wdg_Property_Editors();

}  // namespace kst::ide
