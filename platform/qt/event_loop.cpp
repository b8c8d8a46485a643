// The event loop and the wall clock.
#include <QApplication>
#include <QDate>

#include "backend.h"
#include "context.h"
#include "painting.h"

namespace ui::backend {

void RunEventLoop(TApplication& /*application*/) {
  qtbackend::EnsureApplication();
  // The layout read every picture's and icon's header: none of it is needed until drawn.
  qtbackend::ReleaseArtworkPages();
  if (!qtbackend::Context::Get().QuitRequested()) {
    QApplication::exec();
  }
  qtbackend::Context::Get().LoopHasEnded();
}

void QuitEventLoop() {
  qtbackend::Context::Get().RequestQuit();
  // Ends the nested loops too: a menu or a message box that is open.
  QCoreApplication::exit(0);
}

CalendarDate Today() {
  const QDate today = QDate::currentDate();
  return {today.year(), today.month(), today.day()};
}

}  // namespace ui::backend
