// The window needs a graphical display. Without one Qt ends the program with an
// abort and advice to reinstall it; these tell the user plainly what is missing
// and what to do instead, and end with status 1.
#pragma once

#include <QString>
#include <QtGlobal>
#include <string>
#include <vector>

namespace app {

// Why no display can be had, known before Qt tries: the platform Qt would use
// (the "-platform" argument, else QT_QPA_PLATFORM, else the default) is X11's
// and the environment names no display. Empty when Qt may try.
std::string KnownMissingDisplay(int argc, char** argv);

// What the user reads instead of the window; `reason` says what was missing.
std::string NoDisplayMessage(const std::string& reason);

// Watches Qt's messages while the application object is made: when no platform
// can start, Qt's fatal message is replaced by NoDisplayMessage and the program
// ends with 1; otherwise the messages held back are passed on by End().
class DisplayStartGuard {
 public:
  DisplayStartGuard();
  ~DisplayStartGuard() { End(); }
  DisplayStartGuard(const DisplayStartGuard&) = delete;
  DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;

  void End();

 private:
  struct Held {
    QtMsgType type;
    std::string category, file, function;
    int line;
    QString text;
  };

  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

  std::vector<Held> held_;
};

}  // namespace app
