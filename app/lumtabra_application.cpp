#include "app/lumtabra_application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QWidget>
#include <exception>

#include "app/qt_text.h"
#include "base/cp1251.h"
#include "base/error_text.h"
#include "base/exception.h"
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
    std::rethrow_exception(error);
  } catch (const base::EAbort&) {
    // Ends its command in silence.
  } catch (const base::Exception& e) {
    ShowErrorText(e.message());
  } catch (const std::exception& e) {
    // The library's own texts (a file system error naming a path, say) are UTF-8.
    ShowErrorText(base::Utf8ToCp1251(e.what()));
  } catch (...) {
    ShowErrorText("Unknown exception");
  }
}

void LumtabraApplication::ShowErrorText(const std::string& message) {
  try {
    error_box_->Show(base::ErrorBoxText(message), ToCp1251(Title()), ports::MessageIcon::kError);
  } catch (...) {
    // The box itself failed (out of memory, say): there is nothing left to show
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
