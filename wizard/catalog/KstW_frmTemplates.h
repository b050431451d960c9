// TfrmTemplates: the template catalog above the wizard's pages. It has two views: the
// header strip (the applied template's name and group path, the " Tree" button, the list
// of valid templates and the T and M buttons that load the current page from the
// template or the model) and the tree view, which fills the host panel and shows every
// template in its groups with its message, the template's model and the buttons to apply
// a template and to rescan the folders.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "KstFileInfo.h"
#include "KstMethodResult.h"
#include "KstStrings.h"

namespace kst {

class TvltKst;
class TvltWizModel;
struct TModelInfo;

// One template found under the templates root.
struct TTemplateInfo {
  std::string Name;       // the last "~" part of the folder name, trimmed
  std::string GroupPath;  // the group names above it, each followed by "\"
  std::string Key;        // the folder name, unchanged
  std::string Folder;     // templates root + Key
  std::string ModelName;  // "Model" of its Template.ini, once read
  std::string IniPath;    // Folder + "/Template.ini"
  TModelInfo* Model = nullptr;
  bool Valid = false;
  std::string Msg;        // "Ok", or why it is not usable
  QTreeWidgetItem* Node = nullptr;  // a TTreeNode, so that the tree sorts it by its text
};

// One model folder found under the models root.
struct TModelInfo {
  bool Valid = false;
  std::string Msg;
  TvltKst* Plugin = nullptr;                  // the model's compiled plugin, kept loaded
  std::unique_ptr<TvltFileInfo> FileInfo;     // the analysis of that plugin
  const TvltPluginInfo* PluginInfo = nullptr; // its plugin part, naming the file loaded
  std::string Root;                           // the models root, with a trailing "/"
  std::string Name;                           // the folder name
  TvltWizModel* Component = nullptr;          // the model component inside the plugin
};

class TfrmTemplates : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmTemplates(QWidget* parent = nullptr);
  ~TfrmTemplates() override;

  // Controls.
  QLabel* labCapTemplateName;  // "Template:"
  QLabel* labTemplateName;
  QLabel* labCapTemplatePath;  // "Path:"
  QLabel* labTemplatePath;
  QPushButton* btnOpenHide;    // " Tree" / " Hide"
  QComboBox* cboTemplate;      // the valid templates, sorted; disabled while empty
  QPushButton* btnT2Page;      // " T": the template's values to the current page
  QPushButton* btnM2Page;      // " M": the model's values to the current page
  QFrame* bevTop;              // under the header strip
  QTreeWidget* TreeView;       // the templates in their groups; its nodes are TTreeNode
  QPlainTextEdit* mmoTplMsg;   // the selected template's message
  QFrame* bevBottom;
  QLabel* labCapModel;         // "Model:"
  QComboBox* cboModels;        // the models, sorted; disabled until a template is selected
  QPlainTextEdit* mmoModMsg;   // the selected model's message
  QPushButton* btnApplyAndHide;
  QPushButton* btnRefresh;
  QList<QIcon> ImageList;      // tree pictures: 0 closed group, 1 open group, 3 valid, 4 invalid template
  TvltFileInfo FileInfo;

  // Catalog state.
  std::vector<std::unique_ptr<TTemplateInfo>> Templates;
  std::vector<std::unique_ptr<TModelInfo>> Models;
  TTemplateInfo* SelectedInfo = nullptr;     // last selected in the tree or the list
  TTemplateInfo* CurrentTemplate = nullptr;  // the applied template
  TModelInfo* CurrentModel = nullptr;        // its model
  QTreeWidgetItem* FoundNode = nullptr;
  bool FirstOpen = true;                     // the tree has never been opened

  // The height of the header strip: the template labels and one button bar.
  int HeaderHeight() const;
  // Whether the tree view is open.
  bool TreeOpen() const;

  // Switches between the header view and the tree view; the first opening scans the
  // catalog. Sender is the control that asked, or null.
  void btnOpenHide_OnClick(QObject* Sender);
  // Rescans the catalog, keeping the applied template; a long operation bracketed by the
  // host's busy flag.
  void btnRefresh_OnClick();
  // Scans the model and template folders.
  void Refresh(TKstMethodResult& Result);
  // Saves the pages into a template's Template.ini.
  void Update_Template(TTemplateInfo* Template);
  // Applies the selected template to the pages.
  void btnApply_OnClick(QObject* Sender);

  // The tree node of the template whose Key is Key (case-sensitive), or null.
  QTreeWidgetItem* Find_Node(const std::string& Key) const;
  void Free_Model(TModelInfo* Model);
  void CleanUp_Templates();
  void CleanUp_Models();
  void CleanUp_Memory();

  // Enables the current step's page when the applied model supports it and writes the
  // page's advice (or why it is not supported).
  void CheckForSupport();
  // Enables T for the steps that take template values and M for those taking model values.
  void CheckFor_PageAppliance();
  // The Name=Value lines of a section of the applied template's Template.ini (none when
  // no template is applied).
  void Template_Values(const std::string& Section, TStringList& Values) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnFormCreate();
  void OnFormClose();
  void Layout();
};

}  // namespace kst
