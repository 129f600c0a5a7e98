/*
 * Turns a settings file into a list of edits in file order. The file is read whole first, because
 * the choice between UTF-8 and the locale's encoding is made once, from all of its bytes. Each
 * line is then trimmed, split at "=", its name looked up among the page's settings and its value
 * brought to the page's encoding. The first fault throws, so a caller gets the full list or none
 * of it.
 */
#include "cli/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/cp1251.h"
#include "base/utf8.h"
#include "cli/control_characters.h"
#include "page/settings_table.h"

namespace cli {
namespace {

// A settings file is a few lines; anything far larger is the wrong file.
constexpr std::size_t kMaxSize = 1 << 20;

std::string ReadWhole(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw UsageError("cannot read the settings file " + path + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[4096];
  std::size_t n;
  // The size is tested after each chunk, so memory stays within the limit plus one buffer; a file
  // of exactly 1 MiB still passes.
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    bytes.append(buffer, n);
    if (bytes.size() > kMaxSize) {
      throw UsageError("the settings file " + path +
                       " holds more than 1 MiB, too much to be a settings file");
    }
  }
  // fread gives 0 both at the end and on an error. Without this test a file read halfway would
  // pass for a shorter one.
  if (std::ferror(file.get()) != 0)
    throw UsageError("cannot read the settings file " + path + ": " + std::strerror(errno));
  return bytes;
}

std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  // For " a b " begin is 1 and the last non-blank is at 3, so 3 characters are kept.
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

std::vector<std::pair<std::size_t, std::string>> ReadSettingsFile(const std::string& path,
                                                                  PageEncoding encoding,
                                                                  FromTerminalFn from_terminal) {
  std::string bytes = ReadWhole(path);
  const bool utf8 = base::IsUtf8(bytes);
  // Left in place, the mark would stick to the first line's name or hide its "#".
  if (utf8 && bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  std::vector<std::pair<std::size_t, std::string>> settings;
  std::size_t at = 0;
  // Blank and comment lines are counted too, so the number in a message is the one an editor
  // shows.
  for (int number = 1; at < bytes.size(); ++number) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    // Trimmed drops only spaces and tabs, so the CR of a CR LF ending has to go first.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string content = Trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // Only the first "=" splits: "a = b=c" gives the name "a" and the value "b=c".
    const std::size_t eq = content.find('=');
    if (eq == std::string::npos) throw UsageError(where + "a setting is written \"name = value\"");
    const std::string name = Trimmed(content.substr(0, eq));
    const page::Setting* setting = page::FindSetting(name);
    if (setting == nullptr) throw UsageError(where + "'" + name + "' is not the name of a setting");
    const std::string value = Trimmed(content.substr(eq + 1));
    if (const std::string problem = NotOneLine(value); !problem.empty()) {
      throw UsageError(where + "'" + name + "' holds " + problem + "; a setting is one line of text");
    }
    std::string text = !utf8                             ? from_terminal(value, encoding)
                       : encoding == PageEncoding::kUtf8 ? value
                                                         : base::Utf8ToCp1251(value);
    // A setting named twice gives two entries, in the order written.
    settings.emplace_back(setting->edit, std::move(text));
  }
  return settings;
}

}  // namespace cli
