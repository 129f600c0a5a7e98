// The application object and its error display: every exception that escapes the
// handling of an event ends up here, is shown in an error box, and the event loop
// goes on.
#pragma once

#include <QApplication>
#include <QTranslator>
#include <exception>
#include <string>

#include "app/qt_message_box.h"
#include "platform/ports/message_box.h"

namespace app {

class LumtabraApplication : public QApplication {
  Q_OBJECT

 public:
  LumtabraApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // The title captions every error box ("Lumtabra").
  QString Title() const { return applicationName(); }

  // The window an error box belongs to when no window is active.
  void SetMainWindow(QWidget* window) { qt_box_.SetOwner(window); }

  // Where error boxes go; a test puts its own recorder here. Null restores the
  // Qt box.
  void SetErrorBox(ports::MessageBox* box) { error_box_ = box != nullptr ? box : &qt_box_; }

  // Shows one caught exception as the error display does; EAbort shows nothing.
  void ShowException(std::exception_ptr error);

  static LumtabraApplication* Instance();

 private:
  QTranslator qt_texts_;
  QtMessageBox qt_box_;
  ports::MessageBox* error_box_ = &qt_box_;
};

// Hands a caught exception to the error display, or rethrows it when the
// application object is not ours.
void HandleException(std::exception_ptr error);

}  // namespace app
