#include "KstMethodResult.h"

namespace kst {

const TKstMethodResult smrOk{true, ""};
const TKstMethodResult smrUnexpectedError{false, "Unexpected error"};

}  // namespace kst
