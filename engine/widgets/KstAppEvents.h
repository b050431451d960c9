// The application's activate and deactivate events, as the hosts of the tool set and the
// plugins they load share them. A handler is a code pointer and a data pointer (the object
// it is called for), so that a plugin can remember the handler installed before its own,
// call it from its own, and put it back when it goes. The events fire when the application
// becomes active or inactive (Qt's application state), on the user-interface thread.
#pragma once

namespace kst {

struct TKstAppEvent {
  using TCode = void (*)(void* Data);
  TCode Code = nullptr;
  void* Data = nullptr;

  bool Assigned() const { return Code != nullptr; }
  void operator()() const {
    if (Code) Code(Data);
  }
  bool operator==(const TKstAppEvent&) const = default;
};

class TKstApplicationEvents {
 public:
  TKstAppEvent OnActivate;
  TKstAppEvent OnDeactivate;

  // Runs the handler of the application state now reached; a state reached twice in a row
  // runs its handler once.
  void Activate();
  void Deactivate();

 private:
  int last_ = -1;  // 1 active, 0 inactive, -1 not known yet
};

// The events of the process. The first call that finds a QGuiApplication connects them to
// its state changes.
TKstApplicationEvents& AppEvents();

}  // namespace kst
