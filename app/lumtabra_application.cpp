#include "app/lumtabra_application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QWidget>
#include <exception>
#include <optional>

#include "app/qt_text.h"
#include "base/error_text.h"
#include "window/window_design.h"

namespace app {

LumtabraApplication::LumtabraApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The name, not the display name: Qt would append a display name to every
  // window caption.
  setApplicationName(window::kApplicationTitle);
  setApplicationVersion("2.0");
  setDesktopFileName("lumtabra");
  // Qt's own dialogs and buttons speak the user's language, as the window does.
  if (qt_texts_.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&qt_texts_);
  }
}

LumtabraApplication* LumtabraApplication::Instance() {
  return qobject_cast<LumtabraApplication*>(QCoreApplication::instance());
}

bool LumtabraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowException(std::current_exception());
    return true;
  }
}

void LumtabraApplication::ShowException(std::exception_ptr error) {
  // A command that failed half-way through a drag or a menu must not leave the
  // mouse held by a widget that no longer expects it.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  try {
    if (const std::optional<std::string> text = base::ErrorDisplayText(error))
      error_box_->Show(*text, ToCp1251(Title()), ports::MessageIcon::kError);
  } catch (...) {
    // The text or the box failed (out of memory, say): there is nothing left to show
    // it with, and the loop must go on.
  }
}

void HandleException(std::exception_ptr error) {
  if (LumtabraApplication* application = LumtabraApplication::Instance()) {
    application->ShowException(error);
  } else {
    std::rethrow_exception(error);
  }
}

}  // namespace app
