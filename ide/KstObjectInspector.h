// The Object Inspector: the components of an open form file in a list, and the published
// properties of the chosen one with the editors the design-time packages registered (value
// text, drop-down value lists, dialog buttons); sub-objects and collection items unfold
// beneath their property. Every accepted change is written to the form file at once (see
// TIdeFormDocument); a refused value or write is reported in a message box and the
// properties show again what the file holds.
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "KstFormDocument.h"
#include "KstPropEdit.h"

class QComboBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kst::ide {

class TObjectInspector : public QWidget {
  Q_OBJECT
 public:
  explicit TObjectInspector(QWidget* parent = nullptr);
  ~TObjectInspector() override;

  // Opens a form file and selects its root; false with the message (nothing changed).
  bool OpenForm(const std::string& fileName, std::string& error);
  // Asks for a form file with the file dialog and opens it; errors are shown.
  void OpenFormDialog();
  // Closes the form: its components and the editors go (before the packages that made
  // them are unloaded).
  void CloseForm();
  TIdeFormDocument& Document() { return document_; }

  // Chooses a component of the form by name (ignoring case).
  bool SelectComponent(const std::string& name);
  TComponent* Selected() const;

  // The shown properties by path ("DeepName", "ExtraInfo.StartupCommand",
  // "Commands[0].Name"), in the order they are listed.
  std::vector<std::string> PropertyPaths() const;
  bool HasProperty(const std::string& path) const;
  std::string ValueText(const std::string& path) const;
  std::vector<std::string> ValueList(const std::string& path) const;
  TPropertyAttributes Attributes(const std::string& path) const;
  // Sets a value as if typed and accepted, then writes the form. False with the message,
  // which is also shown in a message box.
  bool SetValueText(const std::string& path, const std::string& text, std::string* error = nullptr);
  // Presses the property's dialog button.
  bool EditValue(const std::string& path, std::string* error = nullptr);

  // Makes the editors again (the registrations may have changed).
  void Rebuild();

  QComboBox* ComponentList() const { return components_; }
  QTreeWidget* PropertyTree() const { return tree_; }

 private:
  struct TRow;
  TRow* Find(const std::string& path) const;
  void FillComponents();
  void FillProperties();
  void AddProperties(TPersistent& obj, QTreeWidgetItem* parent, const std::string& prefix, int depth);
  void RefreshValues();
  bool Commit(TRow& row, const std::function<void()>& change, std::string* error);
  void ShowEditorFor(QTreeWidgetItem* item);
  void Failed(const std::string& message);

  TIdeFormDocument document_;
  QToolButton* open_ = nullptr;
  QLabel* file_ = nullptr;
  QComboBox* components_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  std::vector<std::unique_ptr<TRow>> rows_;
  std::string selected_;  // the chosen component's name
  bool filling_ = false;
};

}  // namespace kst::ide
