// What the page tests share: an applied model as the catalog holds it (its component with
// the support flags, and its plugin's values), keys typed into a control as a user types
// them, and the wizard's windows put together as a host docks them.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cctype>
#include <memory>
#include <string>

#include "KstFileInfo.h"
#include "KstWizModel.h"
#include "KstW_Controls.h"
#include "KstW_MainPane.h"
#include "KstW_Pin.h"
#include "KstW_frmSteps.h"
#include "KstW_frmTemplates.h"

namespace kst {

// The catalog with an applied model whose plugin values are Info and whose component is
// Model. Pages read the model's plugin values from the catalog.
struct TAppliedModel {
  TvltWizModel Model{nullptr};
  TvltPluginInfo Info;
  TModelInfo Record;
  std::unique_ptr<TfrmTemplates> Catalog;

  TAppliedModel() {
      Catalog = std::make_unique<TfrmTemplates>();
    Record.Name = "Basic";
    Record.Valid = true;
    Record.PluginInfo = &Info;
    Record.Component = &Model;
    Catalog->CurrentModel = &Record;
    frmTemplates = Catalog.get();
  }
  ~TAppliedModel() {
    Catalog->CurrentModel = nullptr;
    frmTemplates = nullptr;
  }
};

// Presses and releases a key for every character of text, as typing into w.
inline void Type(QWidget* w, const std::string& text) {
  for (char ch : text) {
    const int key = std::toupper(static_cast<unsigned char>(ch));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(ch)));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(ch)));
    QApplication::sendEvent(w, &release);
  }
}

// A host window with the wizard docked in it: the catalog's header strip on top, the main
// pane with its advice memo and page panel below, the navigator at the bottom of the main
// pane, as the wizard module docks them.
struct TDockedWizard {
  TAppliedModel Applied;
  std::unique_ptr<QWidget> Host;

  TDockedWizard() {
    Host = std::make_unique<QWidget>();
    Host->resize(680, 560);
    auto* pane = new TMainPane(Host.get());
    auto* steps = new TfrmSteps(pane);
    MainPane = pane;
    frmSteps = steps;
    TfrmTemplates* catalog = Applied.Catalog.get();
    catalog->setParent(Host.get());
    catalog->setGeometry(0, 0, Host->width(), catalog->HeaderHeight());
    pane->setGeometry(0, catalog->HeaderHeight(), Host->width(), Host->height() - catalog->HeaderHeight());
    Host->show();
    QCoreApplication::processEvents();
  }
  ~TDockedWizard() {
    // The navigator's pages have no owner: they go with the navigator's windows.
    if (frmSteps)
      for (auto& p : frmSteps->Pages) delete p.data();
    frmSteps = nullptr;
    MainPane = nullptr;
    Applied.Catalog->setParent(nullptr);
    Host.reset();
  }
  std::string AdviceText() const { return MainPane ? MemoText(MainPane->mmoAdvice) : std::string(); }
};

}  // namespace kst
