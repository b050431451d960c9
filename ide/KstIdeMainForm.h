// The IDE stand-in's main window: the main menu bar with the IDE's menus, the component
// palette (what packages registered), editor tabs opened by the action services, and a
// message view that shows the log of the plugins loaded inside the IDE. Every component
// carries a name, so that plugins find menu items by name as they would in the IDE.
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>

#include "KstIde.h"
#include "KstLog.h"

class QPlainTextEdit;
class QTabWidget;

namespace kst {
class TvltKstMan;
class TvltKst;
}  // namespace kst

namespace kst::ide {

class TIdeMainForm : public QMainWindow, public TIdeActionServices {
  Q_OBJECT
 public:
  explicit TIdeMainForm(QWidget* parent = nullptr);
  ~TIdeMainForm() override;

  bool OpenProject(const std::string& fileName, std::string& error) override;
  bool OpenFile(const std::string& fileName, std::string& error) override;

  // Adds a line to the message view.
  void AddMessage(const std::string& text);
  // Shows the entries of a log in the message view as they are written.
  void FollowLog(TLog& log);
  // Rebuilds the component palette from the registry.
  void RefreshPalette();

  // The Object Inspector (View > Object Inspector) and opening a form file in it; false
  // with the message when the file cannot be opened.
  class TObjectInspector* ObjectInspector() const { return inspector_; }
  bool OpenForm(const std::string& fileName, std::string& error);

  QTabWidget* EditorTabs() const { return editors_; }
  QPlainTextEdit* MessageView() const { return messages_; }
  const std::string& ProjectName() const { return project_; }

 private:
  void BuildMenus();
  void UpdateCaption();
  void FileOpen(bool project);

  QTabWidget* palette_ = nullptr;
  QTabWidget* editors_ = nullptr;
  QPlainTextEdit* messages_ = nullptr;
  std::string project_;
  TLog* followed_ = nullptr;
  class TObjectInspector* inspector_ = nullptr;
};

// Loads the menu grabber into the IDE through a manager of its own, as the IDE expert does:
// the manager logs to "%PluginsPath%/D<version> IDE.log" and looks for plugins in the
// built-in plugins folder root/Plugins/D<version>.
class TIdeGrabberHost {
 public:
  TIdeGrabberHost();
  ~TIdeGrabberHost();  // unloads everything the manager holds
  TIdeGrabberHost(const TIdeGrabberHost&) = delete;
  TIdeGrabberHost& operator=(const TIdeGrabberHost&) = delete;

  // root/Plugins/D<version>/ (with the trailing "/").
  static std::string BuiltInPluginsFolder();
  // Loads Grabber.kst from the built-in plugins folder (or from path when given). False
  // with the reason when the file is missing or the load fails.
  bool LoadGrabber(std::string& error, const std::string& path = {});

  TvltKstMan& Manager() { return *manager_; }
  TvltKst* Grabber() const { return grabber_; }

 private:
  std::unique_ptr<TvltKstMan> manager_;
  TvltKst* grabber_ = nullptr;
};

}  // namespace kst::ide
