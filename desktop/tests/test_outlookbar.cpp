// The outlook bar on its own: one header open at a time, buttons kept in caption order,
// the change signal, moving and deleting headers, and buttons that go away by themselves.
#include <gtest/gtest.h>

#include <QScrollArea>

#include "KstTestApp.h"
#include "OutlookBar.h"

using namespace kst;

namespace {

TOutlookButton* Button(const char* caption) {
  auto* b = new TOutlookButton;
  b->SetCaption(QString::fromLatin1(caption));
  return b;
}

QStringList Captions(const TOutlookHeader* h) {
  QStringList out;
  for (int i = 0; i < h->ButtonCount(); ++i) out << h->Button(i)->Caption();
  return out;
}

QStringList Headers(const TOutlookBar& bar) {
  QStringList out;
  for (int i = 0; i < bar.HeaderCount(); ++i) out << bar.Header(i)->Caption();
  return out;
}

}  // namespace

TEST(OutlookBar, ButtonsKeepCaptionOrderIgnoringCaseUnlessTheHeaderDoesNotSort) {
  TestApp();
  TOutlookBar bar;
  TOutlookHeader* sorted = bar.AddHeader("Tools");
  for (const char* c : {"wizard", "Renovator", "about", "Zeta", "beta"}) sorted->AddButton(Button(c));
  EXPECT_EQ(Captions(sorted), (QStringList{"about", "beta", "Renovator", "wizard", "Zeta"}));

  TOutlookHeader* plain = bar.AddHeader("Unsorted");
  plain->SetAutoSort(false);
  for (const char* c : {"c", "a", "b"}) plain->AddButton(Button(c));
  EXPECT_EQ(Captions(plain), (QStringList{"c", "a", "b"}));
  plain->SetAutoSort(true);  // sorting switched on puts the page in order
  EXPECT_EQ(Captions(plain), (QStringList{"a", "b", "c"}));

  // A button deleted by its owner leaves the header's list.
  delete sorted->Button(1);
  EXPECT_EQ(Captions(sorted), (QStringList{"about", "Renovator", "wizard", "Zeta"}));
}

TEST(OutlookBar, OneHeaderOpenAtATimeWithTheChangeSignal) {
  TestApp();
  TOutlookBar bar;
  QList<QList<int>> changed;
  QObject::connect(&bar, &TOutlookBar::Changed, [&](int o, int n) { changed.append({o, n}); });
  TOutlookHeader* a = bar.AddHeader("A");
  TOutlookHeader* b = bar.AddHeader("B");
  bar.resize(130, 300);
  bar.show();
  EXPECT_EQ(bar.ActiveIndex(), -1);

  bar.SetActiveIndex(0);
  bar.SetActiveIndex(0);  // no change, no signal
  b->HeaderButton()->click();
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[0], (QList<int>{-1, 0}));
  EXPECT_EQ(changed[1], (QList<int>{0, 1}));
  EXPECT_FALSE(a->Page()->isVisible());
  EXPECT_TRUE(b->Page()->isVisible());

  // Moving keeps the open header open; deleting it leaves none open.
  bar.MoveHeader(b, 0);
  EXPECT_EQ(Headers(bar), (QStringList{"B", "A"}));
  EXPECT_EQ(bar.ActiveHeader(), b);
  bar.MoveHeader(a, 99);  // clamped to the last place
  EXPECT_EQ(Headers(bar), (QStringList{"B", "A"}));
  bar.DeleteHeader(b);
  EXPECT_EQ(Headers(bar), (QStringList{"A"}));
  EXPECT_EQ(bar.ActiveIndex(), -1);
  EXPECT_EQ(changed.last(), (QList<int>{0, -1}));
  bar.SetActiveIndex(5);  // out of range: none
  EXPECT_EQ(bar.ActiveIndex(), -1);
}

TEST(OutlookBar, HeaderAndButtonImagesComeFromTheBar) {
  TestApp();
  TOutlookBar bar;
  QPixmap closed(16, 16), open(16, 16), large(32, 32);
  closed.fill(Qt::red);
  open.fill(Qt::green);
  large.fill(Qt::blue);
  const QList<QIcon> images{QIcon(large)};
  bar.SetHeaderImages(QIcon(closed), QIcon(open));
  bar.SetLargeImages(&images);
  TOutlookHeader* h = bar.AddHeader("H");
  EXPECT_EQ(h->HeaderButton()->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
  h->SetImageIndex(1);
  EXPECT_EQ(h->HeaderButton()->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));

  TOutlookButton* b = Button("tool");
  b->SetImageIndex(0);  // before it is on a header: shown once it is
  h->AddButton(b);
  EXPECT_EQ(b->icon().pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::blue));
  b->SetImageIndex(7);  // no such image: none
  EXPECT_TRUE(b->icon().isNull());
}
