// The about box of the tool set: a borderless, always-on-top window whose shape is the union
// of its controls, shown either as a start-up splash (every part at once, deaf to clicks and
// keys, gone when its plugin is unloaded) or as a modal box that builds itself up in a short
// animation and closes on any click or key.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QToolButton;

namespace kst::about {

// The pause between two animation frames. The default repaints what is pending and sleeps;
// tests put in one that only records the pauses, so the animation runs at once.
using TAboutPause = std::function<void(int ms)>;

class TAboutForm : public QWidget {
 public:
  static constexpr int ClientWidth = 558;
  static constexpr int ClientHeight = 371;
  static constexpr unsigned FlashColor = 0xB3FFFF;  // the flash's font colour, as RGB
  static constexpr int ProductLabels = 8;           // the labels that appear and flash

  TAboutForm();
  ~TAboutForm() override;

  bool Splash = false;
  void SetVersionText(const std::string& text);

  // Shows the form: centred, background turned into a picture; in splash mode everything
  // at once and without waiting; otherwise the animation runs and the box stays modal until
  // the user closes it.
  void ShowSplash();
  void ShowModalBox();

  // The pause used by every form; an empty function restores the default.
  static void SetPause(TAboutPause pause);

  // The window region: the union of the controls' rectangles (empty once the form closed).
  QRegion ShapeRegion() const;
  QLabel* VersionLabel() const { return labVersion; }
  QLabel* MakerLabel() const { return labVeltrano; }
  const std::vector<QLabel*>& ProductNameLabels() const { return labKestrel; }
  QLabel* LastProductLabel() const { return labKestrelTop; }
  QToolButton* OkButton() const { return btnOk; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void MakeShape();
  void Prepare_Background();
  void Run_Animation();
  void Show_All();
  void Close_Unless_Splash();
  static void Pause(int ms);

  QWidget* labBackground = nullptr;  // painted once, then replaced by imgBackground
  QLabel* imgBackground = nullptr;
  QLabel* imgIcon = nullptr;
  QLabel* labVeltrano = nullptr;
  QLabel* labVeltrano2 = nullptr;
  std::vector<QLabel*> labKestrel;
  QLabel* labKestrelTop = nullptr;
  QLabel* labVersion = nullptr;
  QLabel* labDescription = nullptr;
  QLabel* labCopyright = nullptr;
  QToolButton* btnOk = nullptr;
  QPoint versionHome;
};

}  // namespace kst::about
