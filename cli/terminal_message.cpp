#include "cli/terminal_message.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/cp1251.h"
#include "cli/terminal_text.h"

namespace cli {
namespace {

// Where the message holds one of the paths it names.
struct PathAt {
  std::size_t at;
  std::size_t length;
  const std::string* path;
};

std::vector<PathAt> PathsIn(const std::string& text, const std::vector<std::string>& paths) {
  std::vector<PathAt> found;
  for (const std::string& path : paths) {
    // The engine puts a path into its message as it names it in Windows-1251.
    const std::string spelled = base::Utf8ToCp1251(path);
    if (spelled.empty()) continue;
    for (std::size_t at = text.find(spelled); at != std::string::npos;
         at = text.find(spelled, at + spelled.size())) {
      found.push_back({at, spelled.size(), &path});
    }
  }
  std::sort(found.begin(), found.end(), [](const PathAt& a, const PathAt& b) { return a.at < b.at; });
  // Of two that overlap (one path inside another), the first found stays.
  std::vector<PathAt> kept;
  for (const PathAt& p : found) {
    if (kept.empty() || p.at >= kept.back().at + kept.back().length) kept.push_back(p);
  }
  return kept;
}

// The message's lines are joined by CR LF; each becomes a line of the
// terminal's own, and any other line break in them is text to show.
void AppendLines(std::string_view cp1251, bool terminal, std::string& out) {
  while (true) {
    const std::size_t end = cp1251.find("\r\n");
    out += ShownCp1251(std::string(cp1251.substr(0, end)), terminal);
    if (end == std::string_view::npos) return;
    out += '\n';
    cp1251.remove_prefix(end + 2);
  }
}

}  // namespace

std::string Shown(const std::string& text, bool terminal) { return terminal ? Printable(text) : text; }

std::string ShownCp1251(const std::string& cp1251, bool terminal) {
  return Shown(ToTerminal(cp1251), terminal);
}

std::string ShownUtf8(const std::string& utf8, bool terminal) {
  return Shown(Utf8ToTerminal(utf8), terminal);
}

std::string TerminalMessage(const std::string& text, const std::vector<std::string>& paths, bool terminal) {
  std::string out;
  std::size_t done = 0;
  for (const PathAt& p : PathsIn(text, paths)) {
    AppendLines(std::string_view(text).substr(done, p.at - done), terminal, out);
    out += Shown(PathToTerminal(*p.path), terminal);
    done = p.at + p.length;
  }
  AppendLines(std::string_view(text).substr(done), terminal, out);
  return out;
}

}  // namespace cli
