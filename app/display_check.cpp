#include "app/display_check.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace app {
namespace {

// Qt's message handler is a plain function; it reaches the one guard through
// these while the application object is made.
DisplayStartGuard* active_guard = nullptr;
QtMessageHandler previous_handler = nullptr;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The first platform of a list such as "xcb;offscreen", without its options.
std::string FirstPlatform(std::string platforms) {
  platforms = platforms.substr(0, platforms.find(';'));
  return platforms.substr(0, platforms.find(':'));
}

}  // namespace

std::string KnownMissingDisplay(int argc, char** argv) {
  std::string platform = Environment("QT_QPA_PLATFORM");
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-platform" || arg == "--platform") platform = argv[i + 1];
  }
  platform = FirstPlatform(platform);
  // Without a platform named, Qt takes X11 unless a Wayland display is named.
  const bool x11 = platform == "xcb" || (platform.empty() && Environment("WAYLAND_DISPLAY").empty());
  if (x11 && Environment("DISPLAY").empty()) return "DISPLAY is not set";
  return {};
}

std::string NoDisplayMessage(const std::string& reason) {
  return "lumtabra: the window needs a graphical display, and none can be reached (" + reason +
         ").\n"
         "Start it in a desktop session, through \"ssh -X\", or on a virtual display: xvfb-run lumtabra\n"
         "lumtabra-cli makes the same pages without a display; see lumtabra-cli --help.\n";
}

DisplayStartGuard::DisplayStartGuard() {
  active_guard = this;
  previous_handler = qInstallMessageHandler(&DisplayStartGuard::Handle);
}

void DisplayStartGuard::End() {
  if (active_guard != this) return;
  qInstallMessageHandler(previous_handler);
  active_guard = nullptr;
  for (const Held& h : held_) {
    previous_handler(
        h.type, QMessageLogContext(h.file.c_str(), h.line, h.function.c_str(), h.category.c_str()), h.text);
  }
  held_.clear();
}

void DisplayStartGuard::Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  DisplayStartGuard* guard = active_guard;
  if (guard == nullptr) {
    previous_handler(type, context, text);
    return;
  }
  if (type != QtFatalMsg) {
    guard->held_.push_back({type, context.category ? context.category : "", context.file ? context.file : "",
                            context.function ? context.function : "", context.line, text});
    return;
  }
  // No platform could start. The platform's own words say why ("could not
  // connect to display :1"); Qt's advice to reinstall is wrong here.
  std::string reason = text.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
  for (const Held& h : guard->held_) {
    if (std::string_view(h.category).starts_with("qt.qpa")) {
      reason = h.text.trimmed().toStdString();
      break;
    }
  }
  std::fputs(NoDisplayMessage(reason).c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace app
