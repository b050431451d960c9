// TfrmTemplates: the template catalog above the wizard's pages. It has two views: the
// header strip (the applied template's name and group path, the " Tree" button, the list
// of valid templates and the T and M buttons that load the current page from the
// template or the model) and the tree view, which fills the host panel and shows every
// template in its groups with its message, the template's model and the buttons to apply
// a template and to rescan the folders.
#pragma once

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include "KstW_Controls.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "KstMethodResult.h"
#include "KstStrings.h"
#include "KstW_Catalog.h"

namespace kst {

class TfrmTemplates;

// A node of the catalog's tree. A template's node points at its record; a group's node
// points at nothing. Its picture is asked for on every repaint (the template is validated
// then: a cached verdict for a valid one, a fresh look for a failed one).
class TTemplateNode : public TTreeNode {
 public:
  TTemplateNode(TfrmTemplates* Form, TTemplateInfo* Info) : Form_(Form), Info_(Info) {}
  TTemplateInfo* Info() const { return Info_; }
  QVariant data(int column, int role) const override;

 private:
  TfrmTemplates* Form_;
  TTemplateInfo* Info_;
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

  // The catalog itself: records, scan, validation, Template.ini. The names below are its
  // state as the pages and the navigator know it.
  TKstWCatalog Catalog;
  TvltFileInfo& FileInfo = Catalog.FileInfo;
  std::vector<std::unique_ptr<TTemplateInfo>>& Templates = Catalog.Templates;
  std::vector<std::unique_ptr<TModelInfo>>& Models = Catalog.Models;
  TTemplateInfo*& SelectedInfo = Catalog.SelectedInfo;      // last selected in the tree or the list
  TTemplateInfo*& CurrentTemplate = Catalog.CurrentTemplate;  // the applied template
  TModelInfo*& CurrentModel = Catalog.CurrentModel;          // its model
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
  // Scans the model and template folders and fills the tree and both lists.
  void Refresh(TKstMethodResult& Result);
  // Saves the pages into a template's Template.ini (the whole file, atomically). Nothing
  // is written unless the template's model plugin is loaded.
  void Update_Template(TTemplateInfo* Template);
  // Applies the selected template to the pages. Sender is the control that asked, or null.
  void btnApply_OnClick(QObject* Sender);
  // The template's (or the model's) values to the current page only.
  void btnT2Page_OnClick();
  void btnM2Page_OnClick();
  void cboTemplate_OnChange();
  // The developer chose a model for the selected template.
  void cboModels_OnChange();

  // Tree events.
  int TreeView_OnGetImageIndex(const TTemplateNode* Node);
  int TreeView_OnGetSelectedIndex(const TTemplateNode* Node);
  void TreeView_OnChange(QTreeWidgetItem* Node);
  // Among the direct children of Parent (the top level when null), the first whose text
  // equals Text ignoring case; else a new group node with that text.
  QTreeWidgetItem* FindOrAddChild(QTreeWidgetItem* Parent, const std::string& Text);

  // The tree node of the template whose Key is Key (case-sensitive), or null.
  QTreeWidgetItem* Find_Node(const std::string& Key) const;
  void Free_Model(TModelInfo* Model);
  void CleanUp_Templates();
  void CleanUp_Models();
  void CleanUp_Memory();

  // Validation, through the catalog.
  void ValidateTemplate(TTemplateInfo* Info, TKstMethodResult& Result);
  void ValidateModel(TModelInfo* Model, TKstMethodResult& Result);
  // Enables the current step's page when the applied model supports it and writes the
  // page's advice (or why it is not supported).
  void CheckForSupport();
  // Enables T for the steps that take template values and M for those taking model values.
  void CheckFor_PageAppliance();
  // The Name=Value lines of a section of the applied template's Template.ini (none when
  // no template is applied).
  void Template_Values(const std::string& Section, TStringList& Values) const;

  // The hourglass (or another cursor) over the whole application, pending messages run;
  // returns the cursor shown before. RestoreCursor takes the busy cursor away again.
  static Qt::CursorShape SetBusyCursor(Qt::CursorShape Cursor = Qt::WaitCursor);
  static void RestoreCursor(Qt::CursorShape Cursor);
  static std::string IncludeSlash(std::string_view Path) { return kst::IncludeSlash(Path); }
  static std::string PackList(std::string_view Text) { return kst::PackList(Text); }
  static std::string UnPackList(std::string_view Packed) { return kst::UnPackList(Packed); }
  // The catalog's folder variables and the engine's expanded in a path.
  std::string ExpandEx(std::string_view S) const { return Catalog.ExpandEx(S); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnFormCreate();
  void OnFormClose();
  void Layout();
  // The selected model's message under the model list.
  void Show_ModelMsg();
  // The entry of a template in cboTemplate, or -1.
  int TemplateEntry(const TTemplateInfo* Info) const;
  // The record behind a list entry.
  static void* EntryObject(const QComboBox* List, int Index);
  // Empties the tree and both lists before the records they point at go.
  void Clear_Views();

  std::unordered_map<const TTemplateInfo*, QTreeWidgetItem*> NodeOf;
  bool InTreeChange = false;  // re-entry guard of TreeView_OnChange
};

}  // namespace kst
