// The application object the window tests share (one per process, as in the
// program), and the ports that record instead of showing.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <ostream>

#include "app/lumtabra_application.h"
#include "tests/support/recording_ports.h"

namespace testing_support {

// The offscreen platform says so for every feature it lacks; nothing to learn there.
inline QtMessageHandler& PreviousHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

inline void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("This plugin does not support") || message.startsWith("QStandardPaths:")) return;
  if (PreviousHandler() != nullptr) PreviousHandler()(type, context, message);
}

inline app::LumtabraApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "lumtabra-test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: Qt must outlive every widget a test leaves to its end.
  static auto* application = [] {
    auto* a = new app::LumtabraApplication(argc, argv);
    PreviousHandler() = qInstallMessageHandler(QuietOffscreenNotes);
    return a;
  }();
  return *application;
}

}  // namespace testing_support

// Readable QStrings in test failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE
