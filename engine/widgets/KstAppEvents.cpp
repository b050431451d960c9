#include "KstAppEvents.h"

#include <QGuiApplication>
#include <QPointer>

namespace kst {

void TKstApplicationEvents::Activate() {
  if (last_ == 1) return;
  last_ = 1;
  OnActivate();
}

void TKstApplicationEvents::Deactivate() {
  if (last_ == 0) return;
  last_ = 0;
  OnDeactivate();
}

TKstApplicationEvents& AppEvents() {
  static TKstApplicationEvents events;
  static QPointer<QGuiApplication> connectedTo;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app && connectedTo != app) {
    connectedTo = app;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                     [](Qt::ApplicationState state) {
                       if (state == Qt::ApplicationActive)
                         events.Activate();
                       else if (state == Qt::ApplicationInactive)
                         events.Deactivate();
                     });
  }
  return events;
}

}  // namespace kst
