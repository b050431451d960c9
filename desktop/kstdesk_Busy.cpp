// The busy flag that docked tools share, and the plain functions handed to them for it.
#include <QCoreApplication>

#include <array>
#include <utility>

#include "kstdesk_Internal.h"

namespace kst {

namespace desk {

namespace {

constexpr int kSlots = 16;
TfrmMain* g_slots[kSlots] = {};
TfrmMain* g_lastDocking = nullptr;  // the window behind the shared set of functions

// Table index 0 is the shared set; 1 .. kSlots are the slots.
TfrmMain* SlotWindow(int index) { return index == 0 ? g_lastDocking : g_slots[index - 1]; }

template <int I>
bool SlotIsBusy() {
  TfrmMain* w = SlotWindow(I);
  return w && w->IsBusy();
}
template <int I>
bool SlotTrySetBusy(bool ShowMessageIfBusy, bool Wait) {
  TfrmMain* w = SlotWindow(I);
  return !w || w->TrySetBusy(ShowMessageIfBusy, Wait);
}
template <int I>
void SlotSetIdle() {
  if (TfrmMain* w = SlotWindow(I)) w->SetIdle();
}

template <int... I>
constexpr std::array<TIsBusyFunc*, sizeof...(I)> IsBusyTable(std::integer_sequence<int, I...>) {
  return {&SlotIsBusy<I>...};
}
template <int... I>
constexpr std::array<TTrySetBusyFunc*, sizeof...(I)> TrySetBusyTable(std::integer_sequence<int, I...>) {
  return {&SlotTrySetBusy<I>...};
}
template <int... I>
constexpr std::array<TSetIdleFunc*, sizeof...(I)> SetIdleTable(std::integer_sequence<int, I...>) {
  return {&SlotSetIdle<I>...};
}
constexpr auto kIsBusy = IsBusyTable(std::make_integer_sequence<int, kSlots + 1>{});
constexpr auto kTrySetBusy = TrySetBusyTable(std::make_integer_sequence<int, kSlots + 1>{});
constexpr auto kSetIdle = SetIdleTable(std::make_integer_sequence<int, kSlots + 1>{});

}  // namespace

int TakeBusySlot(TfrmMain* window) {
  for (int i = 0; i < kSlots; ++i)
    if (!g_slots[i]) {
      g_slots[i] = window;
      return i;
    }
  return -1;
}

void LeaveBusySlot(int slot, TfrmMain* window) {
  if (slot >= 0 && slot < kSlots && g_slots[slot] == window) g_slots[slot] = nullptr;
  if (g_lastDocking == window) g_lastDocking = nullptr;
}

void DockThroughSharedSlot(TfrmMain* window) { g_lastDocking = window; }

}  // namespace desk

using namespace desk;

void TfrmMain::SetBusyFlag() {
  busy_ = true;
  imgBusy->raise();
  LogIt("App working state set to Busy.", lkTrace);
  Task("busy");
}

bool TfrmMain::TrySetBusy(bool ShowMessageIfBusy, bool Wait) {
  if (!busy_) {
    SetBusyFlag();
    return true;
  }
  if (Wait)
    for (int i = 0; i < WaitBudget; ++i) {
      if (!busy_) {
        SetBusyFlag();
        return true;
      }
      QCoreApplication::processEvents();
    }
  if (ShowMessageIfBusy)
    Dialogs().MessageBox(this, kBusyText, StdStr(windowTitle()), MB_OK | MB_ICONINFORMATION);
  return false;
}

void TfrmMain::SetIdle() {
  busy_ = false;
  imgIdle->raise();
  LogIt("App working state set to Idle.", lkTrace);
  Task("idle");
  QCoreApplication::processEvents();
}

TIsBusyFunc* TfrmMain::IsBusyFunction() const { return kIsBusy[static_cast<std::size_t>(slot_ + 1)]; }
TTrySetBusyFunc* TfrmMain::TrySetBusyFunction() const {
  return kTrySetBusy[static_cast<std::size_t>(slot_ + 1)];
}
TSetIdleFunc* TfrmMain::SetIdleFunction() const { return kSetIdle[static_cast<std::size_t>(slot_ + 1)]; }

void TfrmMain::Task(const std::string& text) {
  labTask->setText(QStr(" " + text + " "));
  SetTextColor(labTask, TColorToQColor(text == "idle" ? clTaskIdle : clTaskBusy));
  labTask->repaint();
  QCoreApplication::processEvents();
}

}  // namespace kst
