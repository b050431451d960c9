// The dock protocol between a desktop host and its tools. MSG_DOCK carries six entries:
// [0] the host's main panel, [1] its side panel, [2] its status panel (objects: QWidget*),
// [3] IsBusy, [4] TrySetBusy(ShowMessageIfBusy, Wait), [5] SetIdle (plain functions, as
// code pointers). MSG_UNDOCK carries none.
#pragma once

#include "KstModule.h"

namespace kst {

inline constexpr TKstMsgId MSG_DOCK = 0xD001;
inline constexpr TKstMsgId MSG_UNDOCK = 0xD002;

using TIsBusyFunc = bool();
using TTrySetBusyFunc = bool(bool ShowMessageIfBusy, bool Wait);
using TSetIdleFunc = void();
using TIsBusy = TIsBusyFunc*;
using TTrySetBusy = TTrySetBusyFunc*;
using TSetIdle = TSetIdleFunc*;

}  // namespace kst
