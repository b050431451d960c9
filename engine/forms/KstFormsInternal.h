// Pieces shared by the text and binary halves of the form code; not part of the API.
#pragma once

#include <cstddef>
#include <string_view>

#include "KstForms.h"

namespace kst::forms_detail {

std::size_t ResourceHeaderLength(std::string_view bytes, TFormResourceHeader* header);

}  // namespace kst::forms_detail
