// The IDE stand-in's services, as the tool set's IDE parts use them: the running IDE's
// main form, its product version and program path, and the action services that open a
// project or a file in an editor tab. The program kstide provides them; design-time
// packages and plugins loaded inside it reach them through this library (libkstide.so).
#pragma once

#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace kst {
class TLog;
}

namespace kst::ide {

// ---- the application ------------------------------------------------------------------------

// The application's main form (the IDE main window), or null when none has been set or it
// has been destroyed.
QWidget* IdeMainForm();
void SetIdeMainForm(QWidget* form);

// The main menu of a form: the form's own menu bar when it has one, else the first menu
// bar among its child components; null when there is none.
QMenuBar* FindMainMenu(QWidget* form);

// The menu item of a form named name (a QAction, or the item of a named QMenu); null when
// no menu item of the form carries that name.
QAction* FindMenuItem(QWidget* form, const std::string& name);

// The menu (QMenu or QMenuBar) that holds an item; null when it is in none.
QWidget* MenuOfItem(QAction* item);

// Whether an item is a separator ("-").
bool IsSeparatorItem(const QAction* item);

// ---- version and program path ------------------------------------------------------------------

// The running IDE's product version, "7.0" unless another was chosen at start ("5.0", "6.0").
std::string IdeProductVersion();
// Accepts "5", "6", "7" or "5.0", "6.0", "7.0"; false (nothing changed) for anything else.
bool SetIdeProductVersion(const std::string& version);
// The first character of the product version ('7').
char IdeVersionChar();

// The running IDE program's path: the first item of its command line.
std::string IdeProgramPath();

// The product version of a program file, as its version resource holds it; for the running
// IDE program the version chosen at start. False with the reason when the file cannot be read
// or has no product version.
bool IdeReadProductVersion(const std::string& programPath, std::string& version, std::string& error);

// ---- design-time experts ----------------------------------------------------------------------

// One Kestrel expert runs in the IDE however many builds of its package are loaded: the
// first to claim the place gets it (true), the others stay idle. Claiming again with the
// same owner succeeds; only the owner releases.
bool ClaimIdeExpert(const void* owner);
void ReleaseIdeExpert(const void* owner);

// Shows the entries of a log in the IDE's message view (what the program installed with
// SetIdeLogFollower; nothing outside the IDE).
void IdeFollowLog(kst::TLog& log);
void SetIdeLogFollower(void (*follow)(kst::TLog& log, void* context), void* context);

// ---- action services -------------------------------------------------------------------------

class TIdeActionServices {
 public:
  virtual ~TIdeActionServices();
  // Opens a project: its main source in an editor tab, the project named in the caption.
  virtual bool OpenProject(const std::string& fileName, std::string& error) = 0;
  // Opens a file in an editor tab (the tab already showing it comes to the front).
  virtual bool OpenFile(const std::string& fileName, std::string& error) = 0;
};

// The services of the running IDE, or null outside it.
TIdeActionServices* IdeActionServices();
void SetIdeActionServices(TIdeActionServices* services);

}  // namespace kst::ide

// The same for code that is not linked with this library (a tool plugin running inside the
// IDE finds it with dlsym(RTLD_DEFAULT, "KstIdeActionServices")).
extern "C" kst::ide::TIdeActionServices* KstIdeActionServices();
