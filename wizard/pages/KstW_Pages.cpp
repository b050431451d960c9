// The description pages of steps 1 to 10 take their places in the navigator's step table
// when the library is loaded. The table is a plain array, filled with nulls before any
// code of the library runs, so these entries land in it whatever the order of start-up.
#include "KstW_frmSteps.h"
#include "KstW_pagAuthoring.h"
#include "KstW_pagBehavior.h"
#include "KstW_pagCommands.h"
#include "KstW_pagCustomClasses.h"
#include "KstW_pagCustomDirs.h"
#include "KstW_pagDeclaration.h"
#include "KstW_pagGeneralDirs.h"
#include "KstW_pagGeneration.h"
#include "KstW_pagMessages.h"
#include "KstW_pagOutput.h"

namespace kst {

namespace {

template <class TPage>
TfrmPageBase* CreatePage() {
  return new TPage();
}

const bool kRegistered = [] {
  PageClasses[1] = &CreatePage<TpagDeclaration>;
  PageClasses[2] = &CreatePage<TpagAuthoring>;
  PageClasses[3] = &CreatePage<TpagBehavior>;
  PageClasses[4] = &CreatePage<TpagMessages>;
  PageClasses[5] = &CreatePage<TpagCommands>;
  PageClasses[6] = &CreatePage<TpagCustomClasses>;
  PageClasses[7] = &CreatePage<TpagGeneralDirs>;
  PageClasses[8] = &CreatePage<TpagCustomDirs>;
  PageClasses[9] = &CreatePage<TpagOutput>;
  PageClasses[10] = &CreatePage<TpagGeneration>;
  return true;
}();

}  // namespace

}  // namespace kst
