#include "cli/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/cp1251.h"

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
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    bytes.append(buffer, n);
    if (bytes.size() > kMaxSize) throw UsageError("the settings file " + path + " is too large for one");
  }
  if (std::ferror(file.get()) != 0) throw UsageError("cannot read the settings file " + path + ": " + std::strerror(errno));
  return bytes;
}

std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

bool IsUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n;
    char32_t cp;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      n = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      n = 3, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      n = 4, cp = lead & 0x07;
    } else {
      return false;
    }
    if (i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const char32_t least = n == 3 ? 0x800 : n == 4 ? 0x10000 : 0x80;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

std::vector<std::pair<std::size_t, std::string>> ReadSettingsFile(const std::string& path,
                                                                  std::string (*to_cp1251)(const std::string&)) {
  std::string bytes = ReadWhole(path);
  const bool utf8 = IsUtf8(bytes);
  if (utf8 && bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  std::vector<std::pair<std::size_t, std::string>> settings;
  std::size_t at = 0;
  for (int number = 1; at < bytes.size(); ++number) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string content = Trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    const std::size_t eq = content.find('=');
    if (eq == std::string::npos) throw UsageError(where + "a setting is written \"name = value\"");
    const std::string name = Trimmed(content.substr(0, eq));
    const FlagDef* flag = FindSetting(name);
    if (flag == nullptr) throw UsageError(where + "'" + name + "' is not the name of a setting");
    const std::string value = Trimmed(content.substr(eq + 1));
    settings.emplace_back(flag->edit, utf8 ? base::Utf8ToCp1251(value) : to_cp1251(value));
  }
  return settings;
}

}  // namespace cli
