#include "KstW_frmTemplates.h"

#include <QCloseEvent>
#include <QStyle>

#include "KstGuard.h"
#include "KstIniFile.h"
#include "KstManager.h"
#include "KstQtText.h"
#include "KstWizModel.h"
#include "KstW_Controls.h"
#include "KstW_MainPane.h"
#include "KstW_Pin.h"
#include "KstW_frmSteps.h"

namespace kst {

namespace {

const char* const kUnit = "KstW_frmTemplates";
const char* const kNotSupported = "The current Model does NOT provide any support for this page.";

// Geometry of the two views.
constexpr int kMargin = 8;
constexpr int kLabelTop = 8;
constexpr int kLabelHeight = 18;
constexpr int kBarTop = 32;       // the button bar: " Tree", the template list, T and M
constexpr int kBarHeight = 26;
constexpr int kBevelGap = 6;
constexpr int kMemoHeight = 38;   // two lines of message under the tree and the model list
constexpr int kSmallButton = 30;  // T and M

QPlainTextEdit* MakeMessageArea(QWidget* parent, const char* name) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(name);
  m->setReadOnly(true);
  m->setFrameShape(QFrame::NoFrame);
  m->setFocusPolicy(Qt::NoFocus);
  m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Borderless text on the form's own colour, as a label would show it.
  QPalette pal = m->palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  m->setPalette(pal);
  m->viewport()->setAutoFillBackground(false);
  return m;
}

QFrame* MakeBevel(QWidget* parent, const char* name) {
  auto* b = new QFrame(parent);
  b->setObjectName(name);
  b->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  b->setLineWidth(1);
  return b;
}

}  // namespace

TfrmTemplates::TfrmTemplates(QWidget* parent) : QWidget(parent) {
  setObjectName("frmTemplates");
  MakeCaptionless(this);
  setWindowTitle("frmTemplates");
  resize(640, 420);

  auto label = [this](const char* name, const char* caption, bool bold) {
    auto* l = new QLabel(caption, this);
    l->setObjectName(name);
    if (bold) {
      QFont f = l->font();
      f.setBold(true);
      l->setFont(f);
    }
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return l;
  };
  auto button = [this](const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    if (hint) b->setToolTip(hint);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
  };
  auto combo = [this](const char* name) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->setEditable(false);
    c->setEnabled(false);
    SetSorted(c);
    return c;
  };

  labCapTemplateName = label("labCapTemplateName", "Template:", false);
  labTemplateName = label("labTemplateName", "", true);
  labCapTemplatePath = label("labCapTemplatePath", "Path:", false);
  labTemplatePath = label("labTemplatePath", "", true);

  btnOpenHide = button("btnOpenHide", " Tree", nullptr);
  cboTemplate = combo("cboTemplate");
  btnT2Page = button("btnT2Page", " T", " Applies Template's values to this page only. ");
  btnM2Page = button("btnM2Page", " M", " Applies Model's values to this page only. ");
  btnT2Page->hide();
  btnM2Page->hide();
  bevTop = MakeBevel(this, "bevTop");

  TreeView = new QTreeWidget(this);
  TreeView->setObjectName("TreeView");
  TreeView->setHeaderHidden(true);
  TreeView->setColumnCount(1);
  TreeView->setSortingEnabled(true);
  TreeView->sortByColumn(0, Qt::AscendingOrder);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setRootIsDecorated(true);
  {
    QFont f = TreeView->font();
    f.setFamily("Verdana");
    f.setBold(true);
    TreeView->setFont(f);
  }
  QStyle* st = style();
  ImageList = {st->standardIcon(QStyle::SP_DirClosedIcon), st->standardIcon(QStyle::SP_DirOpenIcon),
               QIcon(), st->standardIcon(QStyle::SP_FileIcon),
               st->standardIcon(QStyle::SP_MessageBoxCritical)};

  mmoTplMsg = MakeMessageArea(this, "mmoTplMsg");
  bevBottom = MakeBevel(this, "bevBottom");
  labCapModel = label("labCapModel", "Model:", false);
  cboModels = combo("cboModels");
  mmoModMsg = MakeMessageArea(this, "mmoModMsg");
  btnApplyAndHide = button("btnApplyAndHide", " Apply && Hide", nullptr);  // shows " Apply & Hide"
  btnApplyAndHide->setEnabled(false);
  btnApplyAndHide->hide();
  btnRefresh = button("btnRefresh", " Refresh", nullptr);
  btnRefresh->hide();

  connect(btnOpenHide, &QPushButton::clicked, this, [this] { btnOpenHide_OnClick(btnOpenHide); });
  connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefresh_OnClick(); });

  // The catalog sits at the top of the host panel (it fills it while the tree is open).
  SetAlign(this, alTop);
  OnFormCreate();
  Layout();
}

TfrmTemplates::~TfrmTemplates() = default;

void TfrmTemplates::OnFormCreate() {
  KstGuard(kstKstW, kUnit, "OnFormCreate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    FirstOpen = true;
    Step = 20;
    Templates.clear();
    Models.clear();
    Step = 30;
    // One bar: the template list and the T and M buttons beside " Tree".
    for (QWidget* w : {static_cast<QWidget*>(cboTemplate), static_cast<QWidget*>(btnT2Page),
                       static_cast<QWidget*>(btnM2Page)})
      w->move(w->x(), btnOpenHide->y());
  });
}

void TfrmTemplates::closeEvent(QCloseEvent* event) {
  OnFormClose();
  QWidget::closeEvent(event);
}

void TfrmTemplates::OnFormClose() {
  KstGuard(kstKstW, kUnit, "OnFormClose", nullptr, [&](TKstStep& Step) {
    Step = 10;
    Update_Template(CurrentTemplate);
    Step = 20;
    CleanUp_Memory();
  });
}

void TfrmTemplates::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void TfrmTemplates::Layout() {
  const int w = width(), h = height();
  const int half = w / 2;
  const int capWidth = 66;

  // The header strip: both views.
  labCapTemplateName->setGeometry(kMargin, kLabelTop, capWidth, kLabelHeight);
  labTemplateName->setGeometry(kMargin + capWidth, kLabelTop, std::max(0, half - kMargin - capWidth - 4),
                               kLabelHeight);
  labCapTemplatePath->setGeometry(half + 4, kLabelTop, 40, kLabelHeight);
  labTemplatePath->setGeometry(half + 44, kLabelTop, std::max(0, w - half - 44 - kMargin), kLabelHeight);

  const int openWidth = 76;
  btnOpenHide->setGeometry(kMargin, kBarTop, openWidth, kBarHeight);
  const int mLeft = w - kMargin - kSmallButton;
  const int tLeft = mLeft - 4 - kSmallButton;
  const int listLeft = kMargin + openWidth + 6;
  cboTemplate->setGeometry(listLeft, kBarTop, std::max(0, tLeft - 6 - listLeft), kBarHeight);
  btnT2Page->setGeometry(tLeft, kBarTop, kSmallButton, kBarHeight);
  btnM2Page->setGeometry(mLeft, kBarTop, kSmallButton, kBarHeight);
  bevTop->setGeometry(4, kBarTop + kBarHeight + kBevelGap, std::max(0, w - 8), 2);

  // The tree view, laid out from the bottom up; the tree takes what is left above the
  // template's message.
  const int buttonsTop = h - kMargin - kBarHeight;
  btnRefresh->setGeometry(w - kMargin - 96, buttonsTop, 96, kBarHeight);
  btnApplyAndHide->setGeometry(w - kMargin - 96 - 6 - 120, buttonsTop, 120, kBarHeight);
  const int modMsgTop = buttonsTop - 6 - kMemoHeight;
  mmoModMsg->setGeometry(kMargin, modMsgTop, std::max(0, w - 2 * kMargin), kMemoHeight);
  const int modelTop = modMsgTop - 4 - kBarHeight;
  labCapModel->setGeometry(kMargin, modelTop, 50, kBarHeight);
  cboModels->setGeometry(kMargin + 54, modelTop, std::max(0, w - 2 * kMargin - 54), kBarHeight);
  const int bevBottomTop = modelTop - kBevelGap - 2;
  bevBottom->setGeometry(4, bevBottomTop, std::max(0, w - 8), 2);
  const int tplMsgTop = bevBottomTop - kBevelGap - kMemoHeight;
  mmoTplMsg->setGeometry(kMargin, tplMsgTop, std::max(0, w - 2 * kMargin), kMemoHeight);
  const int treeTop = bevTop->y() + bevTop->height() + kBevelGap;
  TreeView->setGeometry(kMargin, treeTop, std::max(0, w - 2 * kMargin),
                        std::max(0, mmoTplMsg->y() - treeTop - 10));
}

int TfrmTemplates::HeaderHeight() const { return bevTop->y() + bevTop->height() + 1; }

bool TfrmTemplates::TreeOpen() const { return VisibleFlag(TreeView); }

void TfrmTemplates::btnOpenHide_OnClick(QObject*) {
  KstGuard(kstKstW, kUnit, "btnOpenHide_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const bool Opening = !TreeOpen();
    Step = 20;
    if (Opening) {
      if (frmSteps) frmSteps->hide();
      if (MainPane) MainPane->hide();
      SetAlign(this, alClient);
    } else {
      SetAlign(this, alTop);
      resize(width(), HeaderHeight());
      if (MainPane) MainPane->show();
      if (frmSteps) frmSteps->show();
    }
    Step = 30;
    btnOpenHide->setText(Opening ? " Hide" : " Tree");
    for (QWidget* w : {static_cast<QWidget*>(cboTemplate), static_cast<QWidget*>(btnT2Page),
                       static_cast<QWidget*>(btnM2Page)})
      w->setVisible(!Opening);
    for (QWidget* w : {static_cast<QWidget*>(TreeView), static_cast<QWidget*>(bevBottom),
                       static_cast<QWidget*>(mmoTplMsg), static_cast<QWidget*>(labCapModel),
                       static_cast<QWidget*>(cboModels), static_cast<QWidget*>(mmoModMsg),
                       static_cast<QWidget*>(btnApplyAndHide), static_cast<QWidget*>(btnRefresh)})
      w->setVisible(Opening);
    Layout();  // the tree ends 10 pixels above the template's message
    Step = 40;
    const bool listed = cboTemplate->count() > 0;
    const int step = frmSteps ? frmSteps->CurrentStep : 0;
    btnT2Page->setEnabled(listed && step > 1);
    btnM2Page->setEnabled(listed && step > 1);
    cboTemplate->setEnabled(listed);
    show();
    Step = 50;
    if (Opening && FirstOpen) {
      FirstOpen = false;
      btnRefresh_OnClick();  // the catalog is scanned on the first opening only
    }
    Step = 60;
    if (CurrentTemplate) {
      FoundNode = Find_Node(CurrentTemplate->Key);
      if (Opening && FoundNode) {
        TreeView->expandAll();
        if (TreeView->isVisible() && TreeView->isEnabled()) TreeView->setFocus();
        TreeView->setCurrentItem(FoundNode);
      }
    }
  });
}

void TfrmTemplates::btnRefresh_OnClick() {
  KstGuard(kstKstW, kUnit, "btnRefresh_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!HostTrySetBusy(true, true)) return;
    // Whatever happens from here on, the buttons come back and the host becomes idle.
    struct Finally {
      TfrmTemplates* f;
      ~Finally() {
        f->btnRefresh->setEnabled(true);
        f->btnOpenHide->setEnabled(true);
        HostSetIdle();
      }
    } finally{this};

    Step = 20;
    const std::string selectedKey = SelectedInfo ? SelectedInfo->Key : std::string();
    std::string appliedKey;
    const bool hadApplied = CurrentTemplate != nullptr;
    if (hadApplied) {
      Update_Template(CurrentTemplate);
      appliedKey = CurrentTemplate->Key;
      CurrentTemplate = nullptr;
      CurrentModel = nullptr;
    }
    Step = 30;
    btnApplyAndHide->setEnabled(false);
    btnRefresh->setEnabled(false);
    btnOpenHide->setEnabled(false);
    TKstMethodResult r = smrUnexpectedError;
    Refresh(r);
    TreeView->expandAll();
    if (TreeView->isVisible() && TreeView->isEnabled()) TreeView->setFocus();
    Step = 40;
    const std::string key = hadApplied ? appliedKey : selectedKey;
    if (!key.empty()) {
      FoundNode = Find_Node(key);
      if (FoundNode) TreeView->setCurrentItem(FoundNode);
    }
    Step = 50;
    if (hadApplied) btnApply_OnClick(nullptr);
  });
}

void TfrmTemplates::Refresh(TKstMethodResult& Result) {
  KstGuard(kstKstW, kUnit, "Refresh", &Result, [&](TKstStep& Step) {
    Step = 10;
    Result = smrUnexpectedError;
    // The scan of the model and template folders (Load_Models, Scan_Templates) joins here
    // with the catalog's folder reading; until then the catalog stays empty, as it does
    // when the folders are missing.
    Step = 50;
    cboTemplate->setEnabled(cboTemplate->count() > 0);
    Result = smrOk;
  });
}

void TfrmTemplates::Update_Template(TTemplateInfo* Template) {
  KstGuard(kstKstW, kUnit, "Update_Template", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Only a template whose model plugin is loaded is saved; otherwise its file stays as
    // it was. Writing the pages into Template.ini joins here with template editing.
    if (!Template || !Template->Model || !Template->Model->Plugin) return;
  });
}

void TfrmTemplates::btnApply_OnClick(QObject*) {
  KstGuard(kstKstW, kUnit, "btnApply_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Applying a template to the pages joins here with template editing; until a
    // template can be selected there is nothing to apply.
    if (!SelectedInfo || !SelectedInfo->Valid) return;
  });
}

QTreeWidgetItem* TfrmTemplates::Find_Node(const std::string& Key) const {
  QTreeWidgetItem* found = nullptr;
  KstGuard(kstKstW, kUnit, "Find_Node", nullptr, [&](TKstStep& Step) {
    Step = 10;
    for (const auto& info : Templates)
      if (info->Key == Key) {
        found = info->Node;
        return;
      }
  });
  return found;
}

void TfrmTemplates::Free_Model(TModelInfo* Model) {
  KstGuard(kstKstW, kUnit, "Free_Model", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!Model) return;
    Model->PluginInfo = nullptr;
    Step = 20;
    Model->FileInfo.reset();
    Step = 30;
    if (Model->Plugin) {
      TvltKst* plugin = Model->Plugin;
      Model->Plugin = nullptr;
      Model->Component = nullptr;
      if (TvltKstMan* man = plugin->Manager()) man->UnloadPlugin(plugin);
    }
  });
}

void TfrmTemplates::CleanUp_Templates() {
  KstGuard(kstKstW, kUnit, "CleanUp_Templates", nullptr, [&](TKstStep& Step) {
    Step = 10;
    SelectedInfo = nullptr;
    CurrentTemplate = nullptr;
    while (!Templates.empty()) Templates.erase(Templates.begin());
  });
}

void TfrmTemplates::CleanUp_Models() {
  KstGuard(kstKstW, kUnit, "CleanUp_Models", nullptr, [&](TKstStep& Step) {
    Step = 10;
    CurrentModel = nullptr;
    while (!Models.empty()) {
      Free_Model(Models.front().get());
      Models.erase(Models.begin());
    }
  });
}

void TfrmTemplates::CleanUp_Memory() {
  KstGuard(kstKstW, kUnit, "CleanUp_Memory", nullptr, [&](TKstStep& Step) {
    Step = 10;
    CleanUp_Templates();
    Step = 20;
    CleanUp_Models();
  });
}

void TfrmTemplates::CheckForSupport() {
  KstGuard(kstKstW, kUnit, "CheckForSupport", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!frmSteps) return;
    const int step = frmSteps->CurrentStep;
    TfrmPageBase* page = step >= 1 && step <= StepCount ? frmSteps->Pages[step].data() : nullptr;
    if (!page) return;
    const TvltWizModel* model = CurrentModel ? CurrentModel->Component : nullptr;
    bool Supported = true;
    Step = 20;
    switch (step) {
      case 4: Supported = model && model->PageSupport.SupportsMessages; break;
      case 5: Supported = model && model->PageSupport.SupportsCommands; break;
      case 6: Supported = model && model->PageSupport.SupportsCustomClasses; break;
      case 8: Supported = model && model->CustomDirsPage; break;
      default: break;
    }
    Step = 30;
    page->setEnabled(Supported);
    Step = 40;
    if (Supported)
      frmSteps->Advice(StdStr(page->toolTip()), 0);
    else
      frmSteps->Advice(kNotSupported, 1);
  });
}

void TfrmTemplates::CheckFor_PageAppliance() {
  KstGuard(kstKstW, kUnit, "CheckFor_PageAppliance", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int step = frmSteps ? frmSteps->CurrentStep : 0;
    const bool takesTemplate = step >= 1 && step <= 9;
    btnT2Page->setEnabled(takesTemplate);
    btnM2Page->setEnabled(takesTemplate && ModelAppliance[static_cast<std::size_t>(step)]);
  });
}

void TfrmTemplates::Template_Values(const std::string& Section, TStringList& Values) const {
  Values.Clear();
  if (!CurrentTemplate) return;
  const TIniFile ini(CurrentTemplate->IniPath);
  ini.ReadSectionValues(Section, Values);
}

}  // namespace kst
