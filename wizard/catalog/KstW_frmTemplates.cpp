/*
 * A captionless window over TKstWCatalog that lets the developer pick, check and apply a template
 * and change its model. It has two views: a header strip (name, path, " Tree", the template list,
 * T and M), and, once opened, a tree of groups and templates with the model list and two message
 * areas. Refresh fills the tree and both lists from the catalog's scan callbacks. Each list entry
 * and tree node holds a raw pointer to a catalog record, so the views are always emptied before
 * the records are freed. Applying a template first saves the applied one's page answers through
 * Update_Template, then loads the new values into every created page.
 */
#include "KstW_frmTemplates.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalBlocker>

#include "KstDialogs.h"
#include "KstGuard.h"
#include "KstQtText.h"
#include "KstWizModel.h"
#include "KstW_Controls.h"
#include "KstW_MainPane.h"
#include "KstW_Pin.h"
#include "KstW_frmSteps.h"

namespace kst {

namespace {

// The unit name each KstGuard call passes along with its method name and step number.
const char* const kUnit = "KstW_frmTemplates";
// Shown through Advice at level 1 when the current step's page is disabled for lack of model
// support.
const char* const kNotSupported = "The current Model does NOT provide any support for this page.";

// Geometry of the two views.
constexpr int kMargin = 8;
// The header strip's labels sit above the button bar, and Layout places the bevel under that bar.
constexpr int kLabelTop = 8;
constexpr int kLabelHeight = 18;
constexpr int kBarTop = 32;       // the button bar: " Tree", the template list, T and M
constexpr int kBarHeight = 26;
constexpr int kBevelGap = 6;
constexpr int kMemoHeight = 38;   // two lines of message under the tree and the model list
constexpr int kSmallButton = 30;  // T and M

// A read-only message area that cannot take focus and has no horizontal scroll bar, so long
// messages wrap to the widget's width instead.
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

// A sunken horizontal line; Layout always gives it a height of 2 pixels.
QFrame* MakeBevel(QWidget* parent, const char* name) {
  auto* b = new QFrame(parent);
  b->setObjectName(name);
  b->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  b->setLineWidth(1);
  return b;
}

// The tree's pictures, drawn here: 0 a closed group, 1 an open group, 3 a valid template,
// 4 an invalid one.
QIcon Picture(int index) {
  // Each icon holds a 16 and a 32 pixel pixmap, both drawn in the same 16-unit coordinates. An
  // index other than 0, 1, 3 or 4 gives transparent pixmaps.
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 2, so the folder corner (14.5, 13.5) lands at (29, 27).
    p.scale(size / 16.0, size / 16.0);
    const QColor outline(0x6B, 0x55, 0x2A);
    if (index == 0 || index == 1) {
      const QColor back(0xE0, 0xB0, 0x4C), front(0xF6, 0xD3, 0x7A);
      p.setPen(QPen(outline, 0.8));
      p.setBrush(back);
      QPainterPath body;
      body.moveTo(1.5, 3.5);
      body.lineTo(6, 3.5);
      body.lineTo(7.5, 5);
      body.lineTo(14.5, 5);
      body.lineTo(14.5, 13.5);
      body.lineTo(1.5, 13.5);
      body.closeSubpath();
      p.drawPath(body);
      p.setBrush(front);
      if (index == 0) {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
      } else {  // the front flap tilts open
        QPainterPath flap;
        flap.moveTo(3.5, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(13.5, 13.5);
        flap.lineTo(1.5, 13.5);
        flap.closeSubpath();
        p.drawPath(flap);
      }
    } else if (index == 3 || index == 4) {
      p.setPen(QPen(QColor(0x55, 0x5A, 0x66), 0.8));
      p.setBrush(QColor(0xFF, 0xFF, 0xFF));
      QPainterPath page;
      page.moveTo(2.5, 1.5);
      page.lineTo(9.5, 1.5);
      page.lineTo(12.5, 4.5);
      page.lineTo(12.5, 14.5);
      page.lineTo(2.5, 14.5);
      page.closeSubpath();
      p.drawPath(page);
      p.setPen(QPen(QColor(0xA8, 0xB0, 0xBC), 0.8));
      // Three grey lines stand for the text on the page.
      for (double y : {5.5, 7.5, 9.5}) p.drawLine(QPointF(4.5, y), QPointF(10.5, y));
      if (index == 3) {  // a green tick
        p.setPen(QPen(QColor(0x1E, 0x9E, 0x3A), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(7.5, 11), QPointF(10, 13.5), QPointF(15, 7.5)}));
      } else {  // a red cross
        p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.5, 8.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(14.5, 8.5), QPointF(8.5, 14.5));
      }
    }
    // The painter is ended before the pixmap is copied into the icon.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace

// The picture is asked for every time the node is painted, so it follows the record's current
// validity and the group's expanded state. An index outside ImageList gives no picture, and a node
// without a form falls back to the base item's data.
QVariant TTemplateNode::data(int column, int role) const {
  if (role == Qt::DecorationRole && column == 0 && Form_) {
    const int index = Form_->TreeView_OnGetImageIndex(this);
    if (index >= 0 && index < Form_->ImageList.size()) return Form_->ImageList[index];
    return {};
  }
  return TTreeNode::data(column, role);
}

// Widgets are placed absolutely by Layout. T, M, Apply & Hide and Refresh start hidden, and both
// lists start disabled until a scan fills them.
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
    // Sorted lists reorder entries as they fill, which is why entries are looked up through their
    // record pointer and never by position.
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
  TreeView->setIconSize(QSize(16, 16));
  // The positions match Picture's numbers. Slot 2 holds an empty icon so that 3 and 4 stay at
  // their own indices.
  ImageList = {Picture(0), Picture(1), QIcon(), Picture(3), Picture(4)};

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

  // The lambdas drop Qt's arguments and pass the sender that the handlers compare against.
  connect(btnOpenHide, &QPushButton::clicked, this, [this] { btnOpenHide_OnClick(btnOpenHide); });
  connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefresh_OnClick(); });
  connect(btnApplyAndHide, &QPushButton::clicked, this, [this] { btnApply_OnClick(btnApplyAndHide); });
  connect(btnT2Page, &QPushButton::clicked, this, [this] { btnT2Page_OnClick(); });
  connect(btnM2Page, &QPushButton::clicked, this, [this] { btnM2Page_OnClick(); });
  // The lists act on the developer's own choice only (a choice made in code, or an entry
  // moving while the sorted list fills, is not one).
  connect(cboTemplate, &QComboBox::activated, this, [this](int) { cboTemplate_OnChange(); });
  connect(cboModels, &QComboBox::activated, this, [this](int) { cboModels_OnChange(); });
  // TreeView_OnChange ignores this signal while the tree is disabled, which is the case throughout
  // Refresh.
  connect(TreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView_OnChange(current); });
  // Group pictures follow the node's state.
  connect(TreeView, &QTreeWidget::itemExpanded, TreeView->viewport(), qOverload<>(&QWidget::update));
  connect(TreeView, &QTreeWidget::itemCollapsed, TreeView->viewport(), qOverload<>(&QWidget::update));

  // The catalog logs through the wizard's module and lets the window breathe while it
  // loads one model plugin after another.
  Catalog.LogVia = kstKstW;
  // Without the wizard's module there is no manager, and model plugins cannot be loaded.
  Catalog.Manager = kstKstW ? kstKstW->Manager() : nullptr;
  // Runs before each scanned folder, so the window repaints while one model plugin after another
  // is loaded.
  Catalog.ProcessMessages = [] { QCoreApplication::processEvents(); };

  // The catalog sits at the top of the host panel (it fills it while the tree is open).
  SetAlign(this, alTop);
  // OnFormCreate empties the catalog before Layout sizes the widgets for the first time.
  OnFormCreate();
  Layout();
}

TfrmTemplates::~TfrmTemplates() {
  // The tree's nodes ask the catalog for their pictures: they go before the records.
  Clear_Views();
  Catalog.CleanUp_Memory();
}

void TfrmTemplates::OnFormCreate() {
  // Each Step value marks how far the method got, for KstGuard to report.
  KstGuard(kstKstW, kUnit, "OnFormCreate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Set here so that the first opening of the tree triggers the scan.
    FirstOpen = true;
    Step = 20;
    Catalog.CleanUp_Memory();
    Step = 30;
    // One bar: the template list and the T and M buttons beside " Tree".
    for (QWidget* w : {static_cast<QWidget*>(cboTemplate), static_cast<QWidget*>(btnT2Page),
                       static_cast<QWidget*>(btnM2Page)})
      w->move(w->x(), btnOpenHide->y());
  });
}

// Answers are saved and the views emptied before the base class handles the close.
void TfrmTemplates::closeEvent(QCloseEvent* event) {
  OnFormClose();
  QWidget::closeEvent(event);
}

void TfrmTemplates::OnFormClose() {
  KstGuard(kstKstW, kUnit, "OnFormClose", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // The applied template's answers go to its Template.ini while its record still exists.
    Update_Template(CurrentTemplate);
    Step = 20;
    Clear_Views();
    // The form's CleanUp_Memory, which empties the views again before freeing the catalog's
    // records.
    CleanUp_Memory();
  });
}

void TfrmTemplates::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

// For a 640 by 420 form: the template list runs from x 90 with width 472, T at 568 and M at 602.
// The top bevel lies at y 64. The tree runs from y 72 to 250, i.e. 178 high, ending 10 pixels
// above the template message at 260. Every std::max(0, ...) keeps sizes from going negative on a
// narrow or short form.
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

// With the fixed geometry this is 64 + 2 + 1 = 67, the height the closed view shrinks to.
int TfrmTemplates::HeaderHeight() const { return bevTop->y() + bevTop->height() + 1; }

// btnOpenHide_OnClick shows the tree view exactly when it opens it, so the view's visible flag
// tells which view is up.
bool TfrmTemplates::TreeOpen() const { return VisibleFlag(TreeView); }

// Pushes a cursor onto Qt's override stack and returns the previous shape (arrow when none was
// set). Processing events lets the cursor show before long work begins; each call must be paired
// with RestoreCursor.
Qt::CursorShape TfrmTemplates::SetBusyCursor(Qt::CursorShape Cursor) {
  const QCursor* old = QGuiApplication::overrideCursor();
  const Qt::CursorShape previous = old ? old->shape() : Qt::ArrowCursor;
  QGuiApplication::setOverrideCursor(QCursor(Cursor));
  QCoreApplication::processEvents();
  return previous;
}

// Pops the override stack; the shape passed in is not used.
void TfrmTemplates::RestoreCursor(Qt::CursorShape) {
  QGuiApplication::restoreOverrideCursor();
  QCoreApplication::processEvents();
}

// Entries carry their record as a void* in item data. Index -1 (no current entry) or any other
// index out of range gives null.
void* TfrmTemplates::EntryObject(const QComboBox* List, int Index) {
  if (Index < 0 || Index >= List->count()) return nullptr;
  return List->itemData(Index).value<void*>();
}

// A linear search by record pointer. It gives -1 for null and for a template that is not listed,
// such as an invalid one.
int TfrmTemplates::TemplateEntry(const TTemplateInfo* Info) const {
  if (!Info) return -1;
  for (int i = 0; i < cboTemplate->count(); ++i)
    if (EntryObject(cboTemplate, i) == Info) return i;
  return -1;
}

void TfrmTemplates::Clear_Views() {
  // The lookup table and FoundNode point at tree items, so they are dropped before the tree
  // deletes those items.
  FoundNode = nullptr;
  NodeOf.clear();
  {
    // Blocked so that removing the current item does not run TreeView_OnChange on nodes that are
    // going away.
    const QSignalBlocker quiet(TreeView);
    TreeView->clear();
  }
  cboTemplate->clear();
  cboModels->clear();
}

// Toggles between the two views. Opening hides the step pages and the main pane and makes the form
// fill the host; closing puts it back at the top and shrinks it to the header strip.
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
      // Shrinks the form to HeaderHeight, 67 pixels with the fixed geometry.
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
    // T and M need a listed template and a current step beyond the first.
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
      // FoundNode is looked up on closing as well; only opening selects the node and reveals it.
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
    // When the host cannot be made busy, nothing is scanned and the buttons stay as they are.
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
    // Keys, not pointers, carry the choices across the scan, because the scan frees every record.
    const std::string selectedKey = SelectedInfo ? SelectedInfo->Key : std::string();
    std::string appliedKey;
    const bool hadApplied = CurrentTemplate != nullptr;
    if (hadApplied) {
      // The applied template is saved before its record is freed. Clearing the pointers stops
      // btnApply_OnClick from saving it a second time.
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
    // The applied template wins over the one merely selected.
    const std::string key = hadApplied ? appliedKey : selectedKey;
    if (!key.empty()) {
      FoundNode = Find_Node(key);
      // By now Refresh has enabled the tree again, so this runs TreeView_OnChange, which validates
      // the record and makes it SelectedInfo.
      if (FoundNode) TreeView->setCurrentItem(FoundNode);
    }
    Step = 50;
    // Applies SelectedInfo only if it is valid; otherwise nothing is applied and the labels are
    // cleared.
    if (hadApplied) btnApply_OnClick(nullptr);
  });
}

void TfrmTemplates::Refresh(TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "Refresh", &Result, [&](TKstStep& Step) {
    Step = 10;
    const Qt::CursorShape old = SetBusyCursor(Qt::WaitCursor);
    // The guards are undone in reverse order: the tree is enabled first, then the cursor is
    // restored.
    struct Restore {
      Qt::CursorShape cursor;
      ~Restore() { RestoreCursor(cursor); }
    } restore{old};
    // No clicks into the tree while its records are rebuilt under it.
    TreeView->setEnabled(false);
    struct Enable {
      QWidget* w;
      ~Enable() { w->setEnabled(true); }
    } enable{TreeView};

    Step = 20;
    // The views point at the records: they are emptied before the records go.
    Clear_Views();
    // With the model list just emptied there is no current entry, so this clears the model
    // message.
    Show_ModelMsg();
    mmoTplMsg->clear();
    Catalog.LogVia = kstKstW;
    if (kstKstW && kstKstW->Manager()) Catalog.Manager = kstKstW->Manager();
    int models = 0, templates = 0;
    // Each record is listed as the catalog validates it, and the running count is shown in the
    // message area.
    Catalog.OnModelScanned = [&](TModelInfo& model) {
      cboModels->addItem(QStr(model.Name), QVariant::fromValue(static_cast<void*>(&model)));
      SetMemoText(mmoModMsg, Format("Models found: %d", {++models}));
    };
    Catalog.OnTemplateScanned = [&](TTemplateInfo& info) {
      QTreeWidgetItem* parent = nullptr;
      // Groups are nested outermost first: Groups {"A", "B"} puts the node under A, then B.
      for (const std::string& group : info.Groups) parent = FindOrAddChild(parent, group);
      // A template's node is always its own, even beside one of the same text.
      auto* node = new TTemplateNode(this, &info);
      node->setText(0, QStr(info.Name));
      if (parent)
        parent->addChild(node);
      else
        TreeView->addTopLevelItem(node);
      NodeOf[&info] = node;
      // Only valid templates go into the header's list. TreeView_OnChange adds or removes them
      // later as their validity changes.
      if (info.Valid)
        cboTemplate->addItem(QStr(" " + info.GroupPath + info.Name), QVariant::fromValue(static_cast<void*>(&info)));
      SetMemoText(mmoTplMsg, Format("Templates found: %d", {++templates}));
    };
    Step = 30;
    TKstMethodResult scan = smrUnexpectedError;
    Catalog.Refresh(scan);
    // Both callbacks capture the local counters by reference, so they are removed before those
    // counters go out of scope.
    Catalog.OnModelScanned = nullptr;
    Catalog.OnTemplateScanned = nullptr;
    mmoModMsg->clear();
    mmoTplMsg->clear();
    // The throw skips the smrOk below, so Result keeps smrUnexpectedError and KstGuard handles the
    // failure.
    if (!scan.Success) throw std::runtime_error(scan.Message);
    Step = 40;
    cboTemplate->setEnabled(cboTemplate->count() > 0);
    Result = smrOk;
  });
}

// A linear search among the parent's children, or among the top-level items when Parent is null.
// When nothing matches, a new group node with a null record is added.
QTreeWidgetItem* TfrmTemplates::FindOrAddChild(QTreeWidgetItem* Parent, const std::string& Text) {
  const int n = Parent ? Parent->childCount() : TreeView->topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* child = Parent ? Parent->child(i) : TreeView->topLevelItem(i);
    const auto* node = dynamic_cast<TTemplateNode*>(child);
    // Groups merge ignoring case; a template's node is never taken for a group.
    if (node && !node->Info() && SameText(StdStr(child->text(0)), Text)) return child;
  }
  auto* group = new TTemplateNode(this, nullptr);
  group->setText(0, QStr(Text));
  if (Parent)
    Parent->addChild(group);
  else
    TreeView->addTopLevelItem(group);
  return group;
}

// A template node gets 3 or 4 from ValidTemplate. Because a failed template is checked again on
// every call, each repaint of an invalid template rechecks it. Any other node is a group and gets
// 1 when it is expanded and has children, else 0. An exception before the assignment leaves 0, and
// it is logged at trace level only.
int TfrmTemplates::TreeView_OnGetImageIndex(const TTemplateNode* Node) {
  int index = 0;
  KstGuardTo([](const std::string& text) {
               if (kstKstW) kstKstW->LogIt(text, lkTrace);
             },
             kUnit, "TreeView_OnGetImageIndex", nullptr, [&](TKstStep& Step) {
               Step = 10;
               TTemplateInfo* info = Node ? Node->Info() : nullptr;
               if (info && !info->Name.empty()) {
                 Step = 20;
                 index = Catalog.ValidTemplate(info) ? 3 : 4;
               } else {
                 Step = 30;
                 index = Node && Node->childCount() > 0 && Node->isExpanded() ? 1 : 0;
               }
             });
  return index;
}

int TfrmTemplates::TreeView_OnGetSelectedIndex(const TTemplateNode* Node) { return TreeView_OnGetImageIndex(Node); }

void TfrmTemplates::TreeView_OnChange(QTreeWidgetItem* Node) {
  // Skipped while Refresh rebuilds the tree, and while an earlier call is still running. The flag
  // is reset by the destructor below on every exit.
  if (!TreeView->isEnabled() || InTreeChange) return;
  InTreeChange = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{InTreeChange};
  KstGuard(kstKstW, kUnit, "TreeView_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!Node) {
      btnApplyAndHide->setEnabled(false);
      cboModels->setEnabled(false);
      return;
    }
    Step = 20;
    auto* node = dynamic_cast<TTemplateNode*>(Node);
    TTemplateInfo* Info = node ? node->Info() : nullptr;
    TKstMethodResult r;
    if (Info) ValidateTemplate(Info, r);
    Step = 30;
    // An applied template that has stopped being valid is no longer applied, and the header no
    // longer shows it.
    if (Info && !Info->Valid && Info == CurrentTemplate) {
      CurrentTemplate = nullptr;
      labTemplateName->clear();
      cboTemplate->setCurrentIndex(-1);
    }
    Step = 40;
    if (Info) {
      // FoundNode follows the selection only while no template is applied.
      if (!CurrentTemplate) FoundNode = Node;
      SelectedInfo = Info;
      Step = 41;
      {
        // Showing the template's model is not choosing one: the list's handler stays out.
        const QSignalBlocker quiet(cboModels);
        // MatchFixedString compares ignoring case. A model name not in the list gives index -1,
        // which shows no model.
        cboModels->setCurrentIndex(cboModels->findText(QStr(Info->ModelName), Qt::MatchFixedString));
      }
      Step = 42;
      SetMemoText(mmoTplMsg, Info->Msg);
      btnApplyAndHide->setEnabled(Info->Valid);
      cboModels->setEnabled(true);
      Step = 43;
      const int Index = TemplateEntry(Info);
      // Keeps the header's list in step with the record's validity: an invalid template is
      // removed, a valid one is added when missing.
      if (!Info->Valid) {
        if (Index >= 0) cboTemplate->removeItem(Index);
        if (Info == CurrentTemplate) cboTemplate->setCurrentIndex(-1);
      } else {
        if (Index < 0)
          cboTemplate->addItem(QStr(" " + Info->GroupPath + Info->Name), QVariant::fromValue(static_cast<void*>(Info)));
        if (Info == CurrentTemplate) cboTemplate->setCurrentIndex(TemplateEntry(Info));
      }
      cboTemplate->setEnabled(cboTemplate->count() > 0);
    } else {
      Step = 50;
      cboModels->setCurrentIndex(-1);
      mmoTplMsg->clear();
      btnApplyAndHide->setEnabled(false);
      cboModels->setEnabled(false);
    }
    Step = 60;
    // Runs in every branch, because the model entry shown may have changed above.
    Show_ModelMsg();
  });
}

// Validates the model shown in the list. A model that failed keeps its first error, so repeated
// calls do not load its plugin again.
void TfrmTemplates::Show_ModelMsg() {
  auto* model = static_cast<TModelInfo*>(EntryObject(cboModels, cboModels->currentIndex()));
  if (!model) {
    mmoModMsg->clear();
    return;
  }
  TKstMethodResult r;
  ValidateModel(model, r);
  SetMemoText(mmoModMsg, model->Msg);
}

void TfrmTemplates::cboModels_OnChange() {
  KstGuard(kstKstW, kUnit, "cboModels_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    auto* model = static_cast<TModelInfo*>(EntryObject(cboModels, cboModels->currentIndex()));
    if (!model) {
      mmoModMsg->clear();
      return;
    }
    Step = 20;
    TKstMethodResult r;
    ValidateModel(model, r);
    SetMemoText(mmoModMsg, model->Msg);
    Step = 30;
    // The model goes to the template selected in the tree, which need not be the applied one.
    TTemplateInfo* Info = SelectedInfo;
    if (!Info || model->Name == Info->ModelName) return;  // the template names it already
    Step = 40;
    std::string error;
    // Rewrites only the "Model" key and checks the record again. The views are brought up to date
    // before a write failure is reported.
    const bool written = Catalog.Change_Model(*Info, model->Name, error);
    Step = 50;
    TreeView->viewport()->update();
    // Runs the tree handler again so the template's message, its list entry and the Apply button
    // reflect the new check.
    if (QTreeWidgetItem* node = Find_Node(Info->Key)) TreeView_OnChange(node);
    if (!written) throw std::runtime_error(error);
  });
}

void TfrmTemplates::cboTemplate_OnChange() {
  KstGuard(kstKstW, kUnit, "cboTemplate_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    auto* Info = static_cast<TTemplateInfo*>(EntryObject(cboTemplate, cboTemplate->currentIndex()));
    // Only a valid record is applied from the list.
    if (!Info || !Info->Valid) return;
    Step = 20;
    SelectedInfo = Info;
    // Passing the list as sender keeps btnApply_OnClick from setting the list's index again.
    btnApply_OnClick(cboTemplate);
  });
}

void TfrmTemplates::Update_Template(TTemplateInfo* Template) {
  KstGuard(kstKstW, kUnit, "Update_Template", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Only a template whose model plugin is loaded is saved; otherwise its file stays as
    // it was.
    if (!Template || !Catalog.Model_Loaded(Template->Model)) return;
    TModelInfo* model = Template->Model;
    TvltWizModel* component = model->Component;
    const bool customDirs = component && component->CustomDirsPage;
    Step = 20;
    // Indexed by step number (slot 0 unused). The sections point into these lists, so they must
    // live until Write_Template returns.
    std::array<TStringList, StepCount + 1> made;
    std::vector<TTemplateSection> sections;
    for (int step = 1; step <= StepCount; ++step) {
      // One section per step, in step order. A section without lines keeps what the file holds,
      // which is the case for a page not created yet.
      TTemplateSection section{StepNames[static_cast<std::size_t>(step)], nullptr};
      TfrmPageBase* page = frmSteps ? frmSteps->Pages[static_cast<std::size_t>(step)].data() : nullptr;
      if (page) {
        TStringList& lines = made[static_cast<std::size_t>(step)];
        // A model without a custom directives page writes an empty section for step 8.
        if (step == 8 && !customDirs) {
          section.Lines = &lines;  // a model without custom directives has none to keep
        } else {
          // A page that fails to write itself keeps the lines its section has now.
          const bool ok = KstGuard(kstKstW, kUnit, "Update_Template", nullptr, [&](TKstStep& Inner) {
            Inner = Step = 30;
            TKstMethodResult r = smrUnexpectedError;
            page->MakeTemplate(lines, component, r);
          });
          if (ok) section.Lines = &lines;
        }
      }
      sections.push_back(section);
    }
    Step = 40;
    std::string error;
    if (!TKstWCatalog::Write_Template(*Template, model->Name, sections, error)) {
      // The file stays as it was; the developer learns that his answers are not in it.
      Dialogs().MessageBox(window(), "The template \"" + Template->Name + "\" could not be saved:\r\n" + error,
                           "Kestrel Wizard", MB_OK | MB_ICONERROR);
      // Thrown after the dialog so that KstGuard logs the path as well.
      throw std::runtime_error("cannot save \"" + Template->IniPath + "\": " + error);
    }
  });
}

void TfrmTemplates::btnApply_OnClick(QObject* Sender) {
  KstGuard(kstKstW, kUnit, "btnApply_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (CurrentTemplate) Update_Template(CurrentTemplate);
    Step = 20;
    // The previous model's custom directives page is hidden and taken out of the window before
    // another template is applied.
    if (Catalog.Model_Loaded(CurrentModel) && CurrentModel->Component && CurrentModel->Component->CustomDirsPage) {
      QWidget* dirs = CurrentModel->Component->CustomDirsPage;
      dirs->hide();
      dirs->setParent(nullptr);
    }
    Step = 30;
    // An invalid or missing selection leaves the applied template as it was, so it is loaded
    // again.
    if (SelectedInfo && SelectedInfo->Valid) {
      CurrentTemplate = SelectedInfo;
      CurrentModel = SelectedInfo->Model;
      labTemplateName->setText(QStr(CurrentTemplate->Name));
      labTemplatePath->setText(QStr(CurrentTemplate->GroupPath));
    }
    Step = 40;
    if (!CurrentTemplate) {
      // Nothing is applied (the template applied before a rescan is gone or unusable).
      labTemplateName->clear();
      labTemplatePath->clear();
      return;
    }
    Step = 50;
    TvltWizModel* component = CurrentModel ? CurrentModel->Component : nullptr;
    for (int step = 1; step <= StepCount && frmSteps; ++step) {
      TfrmPageBase* page = frmSteps->Pages[static_cast<std::size_t>(step)].data();
      if (!page) continue;  // a page not created yet loads the template on its first visit
      if (step == 8 && !(component && component->CustomDirsPage)) continue;
      // Each page loads in its own guard, so one failing page does not stop the rest. Values come
      // from the section named after the step.
      KstGuard(kstKstW, kUnit, "btnApply_OnClick", nullptr, [&](TKstStep& Inner) {
        Inner = Step = 51;
        TStringList values;
        TKstWCatalog::Template_Values(CurrentTemplate, StepNames[static_cast<std::size_t>(step)], values);
        TKstMethodResult r = smrUnexpectedError;
        page->ApplyTemplate(values, component, r);
      });
      // Looks only at the current step, enabling or disabling that page for the model just
      // applied.
      CheckForSupport();
    }
    Step = 60;
    // When the list itself was the sender, its index already shows this template.
    if (Sender != cboTemplate) {
      const int entry = TemplateEntry(CurrentTemplate);
      if (entry >= 0) cboTemplate->setCurrentIndex(entry);
    }
    Step = 70;
    SelectedInfo = CurrentTemplate;
    Step = 80;
    // Apply & Hide also closes the tree; any other sender leaves it open and gives it focus.
    if (Sender == btnApplyAndHide)
      btnOpenHide_OnClick(nullptr);
    else if (TreeView->isVisible() && TreeView->isEnabled())
      TreeView->setFocus();
  });
}

void TfrmTemplates::btnT2Page_OnClick() {
  KstGuard(kstKstW, kUnit, "btnT2Page_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!HostTrySetBusy(true, true)) return;
    struct Idle {
      ~Idle() { HostSetIdle(); }
    } idle;
    Step = 20;
    // Without the steps form the step is 0, so no page is found.
    const int step = frmSteps ? frmSteps->CurrentStep : 0;
    TfrmPageBase* page = step >= 1 && step <= StepCount ? frmSteps->Pages[static_cast<std::size_t>(step)].data() : nullptr;
    // Without an applied template there are no values to load: the page keeps its own.
    if (!page || !CurrentTemplate) return;
    TvltWizModel* component = CurrentModel ? CurrentModel->Component : nullptr;
    if (step == 8 && !(component && component->CustomDirsPage)) return;
    Step = 30;
    TStringList values;
    TKstWCatalog::Template_Values(CurrentTemplate, StepNames[static_cast<std::size_t>(step)], values);
    TKstMethodResult r = smrUnexpectedError;
    page->ApplyTemplate(values, component, r);
  });
}

void TfrmTemplates::btnM2Page_OnClick() {
  KstGuard(kstKstW, kUnit, "btnM2Page_OnClick", nullptr, [&](TKstStep& Step) {
    // Reloads the current page from the model's own values instead of the template's.
    Step = 10;
    if (!HostTrySetBusy(true, true)) return;
    struct Idle {
      ~Idle() { HostSetIdle(); }
    } idle;
    Step = 20;
    const int step = frmSteps ? frmSteps->CurrentStep : 0;
    TfrmPageBase* page = step >= 1 && step <= StepCount ? frmSteps->Pages[static_cast<std::size_t>(step)].data() : nullptr;
    TvltWizModel* component = CurrentModel ? CurrentModel->Component : nullptr;
    // Only a loaded model has values to give.
    if (!page || !component) return;
    if (step == 8 && !component->CustomDirsPage) return;
    // ModelAppliance says, per step number, whether that page takes values from the model.
    if (!ModelAppliance[static_cast<std::size_t>(step)]) return;  // the page takes no model values
    Step = 30;
    TKstMethodResult r = smrUnexpectedError;
    page->ApplyModel(component, r);
  });
}

// Key to record through the catalog (the first record with that key, compared with case), then
// record to node through NodeOf. It is null when either lookup fails.
QTreeWidgetItem* TfrmTemplates::Find_Node(const std::string& Key) const {
  QTreeWidgetItem* found = nullptr;
  KstGuard(kstKstW, kUnit, "Find_Node", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (const TTemplateInfo* info = Catalog.FindTemplate(Key)) {
      const auto it = NodeOf.find(info);
      if (it != NodeOf.end()) found = it->second;
    }
  });
  return found;
}

void TfrmTemplates::Free_Model(TModelInfo* Model) { Catalog.Free_Model(Model); }

// The views go first, because they point at the records the catalog frees.
void TfrmTemplates::CleanUp_Templates() {
  Clear_Views();
  Catalog.CleanUp_Templates();
}

void TfrmTemplates::CleanUp_Models() {
  {
    const QSignalBlocker quiet(cboModels);
    cboModels->clear();
  }
  Catalog.CleanUp_Models();
}

// Templates first, which also clears both lists; then the models, whose plugins are unloaded.
void TfrmTemplates::CleanUp_Memory() {
  CleanUp_Templates();
  CleanUp_Models();
}

void TfrmTemplates::ValidateTemplate(TTemplateInfo* Info, TKstMethodResult& Result) {
  Catalog.ValidateTemplate(Info, Result);
}

void TfrmTemplates::ValidateModel(TModelInfo* Model, TKstMethodResult& Result) {
  Catalog.ValidateModel(Model, Result);
}

// Steps 4, 5 and 6 need the model's matching PageSupport flag, and step 8 its custom directives
// page. Every other step is always supported, and without a loaded model those four pages are
// disabled. The advice shows the page's tooltip at level 0, or the not-supported text at level 1.
void TfrmTemplates::CheckForSupport() {
  KstGuard(kstKstW, kUnit, "CheckForSupport", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!frmSteps) return;
    const int step = frmSteps->CurrentStep;
    TfrmPageBase* page = step >= 1 && step <= StepCount ? frmSteps->Pages[static_cast<std::size_t>(step)].data() : nullptr;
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
    // T is enabled on steps 1 to 9. M also needs ModelAppliance for the step, so at step 0 both
    // are disabled.
    const bool takesTemplate = step >= 1 && step <= 9;
    btnT2Page->setEnabled(takesTemplate);
    btnM2Page->setEnabled(takesTemplate && ModelAppliance[static_cast<std::size_t>(step)]);
  });
}

// With no template applied, the lookup gets a null template and gives no values.
void TfrmTemplates::Template_Values(const std::string& Section, TStringList& Values) const {
  TKstWCatalog::Template_Values(CurrentTemplate, Section, Values);
}

}  // namespace kst
