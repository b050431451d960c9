// The about box: its shape, the splash that ignores the user, the modal box with its
// animation (pauses recorded, never slept) and its closing rules, and the plugin's command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QToolButton>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

#include "AboutKst_frmAbout.h"
#include "KstEngine.h"
#include "KstManager.h"
#include "KstTestApp.h"

using namespace kst;
using namespace kst::about;

namespace {

// Qt makes its primary input devices on demand, after the application object of the test
// program (a static); left to the exit they would outlive the list they are registered in.
class TInputDevices : public ::testing::Environment {
 public:
  void TearDown() override {
    delete const_cast<QPointingDevice*>(QPointingDevice::primaryPointingDevice());
    delete const_cast<QInputDevice*>(QInputDevice::primaryKeyboard());
  }
};
const auto* const InputDevices = ::testing::AddGlobalTestEnvironment(new TInputDevices);

void Click(QWidget* w) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

void Key(QWidget* w) {
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(w, &key);
}

QColor FontColor(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

// What the animation looked like at each pause.
struct TFrame {
  int Ms;
  QString Maker;
  int ProductShown;
  int Flashing;
  int VersionX;
};

class AboutForm : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
  void TearDown() override { TAboutForm::SetPause(nullptr); }

  // Runs the modal box; the pauses record frames, and after the animation the action
  // (a click, a key ...) is carried out on the box waiting for the user.
  std::vector<TFrame> RunModal(TAboutForm& form, const std::function<void(TAboutForm&)>& action) {
    std::vector<TFrame> frames;
    bool armed = false;
    TAboutForm::SetPause([&](int ms) {
      int shown = 0, flashing = 0;
      for (QLabel* l : form.ProductNameLabels()) {
        shown += l->isVisible() ? 1 : 0;
        flashing += FontColor(l) == QColor::fromRgb(TAboutForm::FlashColor) ? 1 : 0;
      }
      frames.push_back({ms, form.MakerLabel()->text(), shown, flashing, form.VersionLabel()->x()});
      if (!armed) {  // runs once the box waits for the user: the pauses let no event through
        armed = true;
        QTimer::singleShot(0, &form, [&form, action] { action(form); });
      }
    });
    form.ShowModalBox();
    return frames;
  }
};

TEST_F(AboutForm, ShapeIsTheUnionOfTheControlsAndGoesWhenTheBoxCloses) {
  TAboutForm form;
  EXPECT_EQ(form.size(), QSize(558, 371));
  EXPECT_EQ(form.windowTitle(), " About Kestrel ");
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  const QRegion shape = form.ShapeRegion();
  QRegion controls;
  for (QWidget* w : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w->objectName() != "imgBackground") controls += w->geometry();
  EXPECT_EQ(shape, controls);
  EXPECT_FALSE(shape.contains(QPoint(540, 10))) << "the corner beside the icon is cut away";
  EXPECT_TRUE(shape.contains(form.OkButton()->geometry().center()));
  EXPECT_TRUE(shape.contains(QPoint(279, 180)));

  RunModal(form, [](TAboutForm& f) { Key(&f); });
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.ShapeRegion().isEmpty());
}

TEST_F(AboutForm, SplashShowsEverythingAtOnceAndIgnoresTheUser) {
  bool paused = false;
  TAboutForm::SetPause([&](int) { paused = true; });
  TAboutForm form;
  form.SetVersionText("  v 2.2.00");
  form.ShowSplash();
  EXPECT_FALSE(paused) << "a splash has no animation";
  ASSERT_TRUE(form.isVisible());
  for (QWidget* w : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
  EXPECT_EQ(form.findChild<QWidget*>("labBackground"), nullptr) << "the background became a picture";
  EXPECT_EQ(form.MakerLabel()->text(), "Veltrano");
  EXPECT_EQ(form.VersionLabel()->text(), "  v 2.2.00");

  Click(&form);
  Click(form.ProductNameLabels()[3]);
  Key(&form);
  form.OkButton()->click();
  form.close();
  EXPECT_TRUE(form.isVisible());
}

TEST_F(AboutForm, ModalBoxAnimatesThenWaitsForTheUser) {
  TAboutForm form;
  const std::vector<TFrame> frames = RunModal(form, [](TAboutForm& f) { Click(&f); });
  EXPECT_FALSE(form.isVisible()) << "the click closed the box and ended the wait";

  // The maker's name typed letter by letter, 100 ms apart.
  ASSERT_GE(frames.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(frames[i].Ms, 100);
    EXPECT_EQ(frames[i].Maker, QString("Veltrano").left(i + 1));
  }
  // The eight product labels appear 50 ms apart, then a pause of 150 ms.
  std::size_t f = 8;
  for (int i = 0; i < 8; ++i, ++f) {
    EXPECT_EQ(frames[f].Ms, 50);
    EXPECT_EQ(frames[f].ProductShown, i + 1);
  }
  EXPECT_EQ(frames[f++].Ms, 150);
  // Each label flashes once for 30 ms, one at a time.
  for (int i = 0; i < 8; ++i, ++f) {
    EXPECT_EQ(frames[f].Ms, 30);
    EXPECT_EQ(frames[f].Flashing, 1);
  }
  // The version slides in from the right edge, 2 pixels every 4 ms, to where it belongs.
  ASSERT_LT(f, frames.size());
  EXPECT_EQ(frames[f].VersionX, 558);
  int x = 558;
  for (; f < frames.size(); ++f, x -= 2) {
    EXPECT_EQ(frames[f].Ms, 4);
    EXPECT_EQ(frames[f].VersionX, x);
    EXPECT_EQ(frames[f].Flashing, 0);
  }
  EXPECT_EQ(x, 330);
  for (QLabel* l : form.ProductNameLabels())
    EXPECT_NE(FontColor(l), QColor::fromRgb(TAboutForm::FlashColor)) << "every flash returned";
  EXPECT_FALSE(form.LastProductLabel()->isHidden());
  EXPECT_EQ(form.VersionLabel()->pos(), QPoint(330, 210));
}

TEST_F(AboutForm, ModalBoxClosesOnAnyClickOrKey) {
  const struct {
    const char* what;
    std::function<void(TAboutForm&)> act;
  } cases[] = {
      {"click on the form", [](TAboutForm& f) { Click(&f); }},
      {"click on a label", [](TAboutForm& f) { Click(f.VersionLabel()); }},
      {"click on the icon", [](TAboutForm& f) { Click(f.findChild<QWidget*>("imgIcon")); }},
      {"the Ok button", [](TAboutForm& f) { f.OkButton()->click(); }},
      {"a key on the form", [](TAboutForm& f) { Key(&f); }},
      {"a key on the button", [](TAboutForm& f) { Key(f.OkButton()); }},
  };
  for (const auto& c : cases) {
    TAboutForm form;
    RunModal(form, c.act);
    EXPECT_FALSE(form.isVisible()) << c.what;
  }
}

// ---- the plugin ------------------------------------------------------------------------------

void (*g_postAfterAnimation)() = nullptr;
void RecordingPause(int) {
  if (auto post = g_postAfterAnimation) {
    g_postAfterAnimation = nullptr;
    QTimer::singleShot(0, qApp, post);
  }
}

QWidget* OpenAboutForm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "AboutForm" && w->isVisible()) return w;
  return nullptr;
}

class AboutPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    const TKstMethodResult r = man.LoadPlugin(false, KST_ABOUTKST, box);
    ASSERT_TRUE(r.Success) << r.Message;
    void* lib = dlopen(KST_ABOUTKST, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    setPause = reinterpret_cast<void (*)(void (*)(int))>(dlsym(lib, "AboutKstSetPause"));
    dlclose(lib);
    ASSERT_NE(setPause, nullptr);
    setPause(&RecordingPause);
  }
  void TearDown() override {
    if (setPause) setPause(nullptr);
    man.UnloadAllPlugins();
  }
  TvltKstMan man{nullptr};
  TvltKst* box = nullptr;
  void (*setPause)(void (*)(int)) = nullptr;
};

TEST_F(AboutPlugin, ModuleAndCommandAreTheAboutBoxs) {
  EXPECT_EQ(box->DeepName, "About Kst");
  EXPECT_EQ(box->Version, "2.04");
  EXPECT_EQ(box->Description, "AboutBox for Kestrel Design-time Package.");
  EXPECT_EQ(box->ExtraInfo.Allocation, paTransient);
  EXPECT_EQ(box->MenuMerging.MergeType, mtCreateNewItemBelow);
  EXPECT_EQ(box->MenuMerging.TargetMenu, tmSearchByIndex);
  EXPECT_EQ(box->MenuMerging.ValueToSearch, "%RightMostItem%");
  ASSERT_EQ(box->Commands.Count(), 1);
  TCommand* c = box->Commands.Find("OpenAboutBox");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Caption, "Open About Box");
  EXPECT_EQ(c->Hint, "Opens the about box.");
  EXPECT_TRUE(c->CheckParamType);
  EXPECT_FALSE(c->CheckParamCount);
  EXPECT_FALSE(c->AllowNullInAllParams);
  // A parameter of the wrong type is refused before any box shows.
  EXPECT_FALSE(box->TakeCommand("OpenAboutBox", {2, true}).Success);
  EXPECT_EQ(OpenAboutForm(), nullptr);
}

TEST_F(AboutPlugin, SplashStaysUntilThePluginIsUnloaded) {
  ASSERT_TRUE(box->TakeCommand("OpenAboutBox", {" v 2.2.00", true}).Success);
  QWidget* form = OpenAboutForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->findChild<QLabel*>("labVersion")->text(), "  v 2.2.00");
  Click(form);
  Key(form);
  QCoreApplication::processEvents();
  EXPECT_EQ(OpenAboutForm(), form);
  ASSERT_TRUE(man.UnloadPlugin(box).Success);
  EXPECT_EQ(OpenAboutForm(), nullptr);
}

TEST_F(AboutPlugin, OnlyTheVersionGivenMeansModal) {
  g_postAfterAnimation = [] {
    QWidget* form = OpenAboutForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isModal());
    Key(form);
  };
  ASSERT_TRUE(box->TakeCommand("OpenAboutBox", {" v 2.2.00"}).Success);
  EXPECT_EQ(OpenAboutForm(), nullptr) << "the command returned when the box was closed";
  EXPECT_EQ(g_postAfterAnimation, nullptr);
}

}  // namespace
