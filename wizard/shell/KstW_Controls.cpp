#include "KstW_Controls.h"

#include <QComboBox>
#include <QEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <numeric>
#include <vector>

#include "KstQtText.h"
#include "KstStrings.h"

namespace kst {

namespace {
const char* const kAlignProperty = "kstAlign";
// The item role that holds a sorted list's order.
constexpr int kSortRank = Qt::UserRole + 0x4B53;

// The parents being arranged right now: the arrangement resizes controls, and their
// resize events must not start it again.
std::vector<const QWidget*>& Arranging() {
  static std::vector<const QWidget*> parents;
  return parents;
}
}  // namespace

void SetColor(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, color);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

QColor ColorOf(const QWidget* w) { return w->palette().color(QPalette::Window); }

void SetFontColor(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::Text, color);
    pal.setColor(group, QPalette::WindowText, color);
  }
  w->setPalette(pal);
}

bool VisibleFlag(const QWidget* w) { return w->isWindow() ? w->isVisible() : !w->isHidden(); }

void MakeCaptionless(QWidget* w) {
  if (w->isWindow()) w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

void SetMemoText(QPlainTextEdit* memo, std::string_view text) {
  std::string lines = StringReplaceAll(std::string(text), "\r\n", "\n");
  std::replace(lines.begin(), lines.end(), '\r', '\n');
  memo->setPlainText(QStr(lines));
}

std::string MemoText(const QPlainTextEdit* memo) {
  return StringReplaceAll(StdStr(memo->toPlainText()), "\n", "\r\n");
}

void SetSorted(QComboBox* list) {
  auto* model = qobject_cast<QStandardItemModel*>(list->model());
  if (!model) return;
  model->setSortRole(kSortRank);
  // Each insertion ranks the items by the list collation and lets the model sort by rank:
  // a sort moves the items with their data, and the list's choice follows its item.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, list, [model](const QModelIndex& parent, int, int) {
    if (parent.isValid()) return;
    const int n = model->rowCount();
    std::vector<std::string> texts(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) texts[static_cast<std::size_t>(i)] = StdStr(model->item(i)->text());
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return AnsiCompareText(texts[static_cast<std::size_t>(a)], texts[static_cast<std::size_t>(b)]) < 0;
    });
    if (std::is_sorted(order.begin(), order.end())) return;
    {
      const QSignalBlocker quiet(model);  // the ranks are no data anyone shows
      for (int k = 0; k < n; ++k) model->item(order[static_cast<std::size_t>(k)])->setData(k, kSortRank);
    }
    model->sort(0);
  });
}

bool TTreeNode::operator<(const QTreeWidgetItem& other) const {
  const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
  return AnsiCompareText(StdStr(text(column)), StdStr(other.text(column))) < 0;
}

void SetAlign(QWidget* w, TAlign align) {
  w->setProperty(kAlignProperty, static_cast<int>(align));
  if (!w->findChild<TAlignHook*>(QString(), Qt::FindDirectChildrenOnly)) new TAlignHook(w);
  if (QWidget* parent = w->parentWidget(); parent && !w->isWindow()) Realign(parent);
}

TAlign AlignOf(const QWidget* w) {
  const QVariant v = w->property(kAlignProperty);
  return v.isValid() ? static_cast<TAlign>(v.toInt()) : alNone;
}

void Realign(QWidget* parent) {
  if (!parent) return;
  auto& arranging = Arranging();
  if (std::find(arranging.begin(), arranging.end(), parent) != arranging.end()) return;
  arranging.push_back(parent);
  struct Done {
    std::vector<const QWidget*>& list;
    ~Done() { list.pop_back(); }
  } done{arranging};

  std::vector<QWidget*> sides[alClient + 1];
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || !VisibleFlag(w)) continue;
    const TAlign a = AlignOf(w);
    if (a != alNone) sides[a].push_back(w);
  }
  // Nearer to its side first; controls at the same distance keep their order.
  std::stable_sort(sides[alTop].begin(), sides[alTop].end(),
                   [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  std::stable_sort(sides[alBottom].begin(), sides[alBottom].end(),
                   [](QWidget* a, QWidget* b) { return a->y() + a->height() > b->y() + b->height(); });
  std::stable_sort(sides[alLeft].begin(), sides[alLeft].end(),
                   [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  std::stable_sort(sides[alRight].begin(), sides[alRight].end(),
                   [](QWidget* a, QWidget* b) { return a->x() + a->width() > b->x() + b->width(); });

  const QRect area = parent->contentsRect();
  int left = area.x(), top = area.y();
  int right = area.x() + area.width(), bottom = area.y() + area.height();
  auto width = [&] { return std::max(0, right - left); };
  auto height = [&] { return std::max(0, bottom - top); };
  for (QWidget* w : sides[alTop]) {
    const int h = w->height();
    w->setGeometry(left, top, width(), h);
    top += h;
  }
  for (QWidget* w : sides[alBottom]) {
    const int h = w->height();
    w->setGeometry(left, bottom - h, width(), h);
    bottom -= h;
  }
  for (QWidget* w : sides[alLeft]) {
    const int wd = w->width();
    w->setGeometry(left, top, wd, height());
    left += wd;
  }
  for (QWidget* w : sides[alRight]) {
    const int wd = w->width();
    w->setGeometry(right - wd, top, wd, height());
    right -= wd;
  }
  for (QWidget* w : sides[alClient]) w->setGeometry(left, top, width(), height());
}

TAlignHook::TAlignHook(QWidget* control) : QObject(control), control_(control) {
  setObjectName("kstAlignHook");
  control_->installEventFilter(this);
  WatchParent();
}

TAlignHook::~TAlignHook() {
  if (parent_) parent_->removeEventFilter(this);
}

void TAlignHook::WatchParent() {
  QWidget* now = control_->isWindow() ? nullptr : control_->parentWidget();
  if (parent_ == now) return;
  if (parent_) parent_->removeEventFilter(this);
  parent_ = now;
  if (parent_) parent_->installEventFilter(this);
}

bool TAlignHook::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (watched == control_) {
    if (t == QEvent::ParentChange) {
      QWidget* old = parent_;
      WatchParent();
      if (old) Realign(old);
      Realign(parent_);
    } else if (t == QEvent::Resize && !control_->testAttribute(Qt::WA_WState_Visible)) {
      // The pending resize a control is sent as it begins to show: placing it from here
      // would be overwritten unseen (its layout keeps the old size). Its show event, which
      // follows, places it.
    } else if (t == QEvent::Show || t == QEvent::Hide || t == QEvent::Resize) {
      // Hide also arrives when the whole window is hidden; arranging then does no harm.
      Realign(parent_);
    }
  } else if (watched == parent_ && (t == QEvent::Resize || t == QEvent::Show)) {
    Realign(parent_);
  }
  return false;
}

}  // namespace kst
