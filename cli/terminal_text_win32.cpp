#include <windows.h>

#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/utf8.h"
#include "cli/control_characters.h"
#include "cli/terminal_text.h"

namespace cli {
namespace {

// Through UTF-16, with '?' for what the target page lacks.
std::string Recode(const std::string& text, UINT from, UINT to) {
  if (text.empty() || from == to) return text;
  const int length = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
  if (wide <= 0) return std::string(text.size(), '?');
  std::vector<wchar_t> buffer(static_cast<std::size_t>(wide));
  MultiByteToWideChar(from, 0, text.data(), length, buffer.data(), wide);
  const int bytes = WideCharToMultiByte(to, 0, buffer.data(), wide, nullptr, 0, "?", nullptr);
  if (bytes <= 0) return std::string(text.size(), '?');
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(to, 0, buffer.data(), wide, out.data(), bytes, "?", nullptr);
  return out;
}

// Messages go to the console in its own code page (866 on a Russian Windows);
// redirected to a file they keep it, as other console programs do.
UINT OutputCodePage() {
  const UINT cp = GetConsoleOutputCP();
  return cp == 0 ? GetACP() : cp;
}

// A byte of a single-byte code page: the console's code pages have no C1
// controls, so only C0 and DEL are controls there.
std::size_t ReadByte(std::string_view rest, char32_t& code_point) {
  const auto b = static_cast<unsigned char>(rest[0]);
  code_point = b < 0x80 ? b : 0x100;
  return 1;
}

}  // namespace

// Arguments arrive in the ANSI code page.
std::string FromTerminal(const std::string& text) { return Recode(text, GetACP(), 1251); }

std::string FromTerminalToUtf8(const std::string& text) { return Recode(text, GetACP(), CP_UTF8); }

std::string ToTerminal(const std::string& cp1251) { return Recode(cp1251, 1251, OutputCodePage()); }

std::string Utf8ToTerminal(const std::string& utf8) { return Recode(utf8, CP_UTF8, OutputCodePage()); }

// File names come in the ANSI code page.
std::string PathToTerminal(const std::string& path) { return Recode(path, GetACP(), OutputCodePage()); }

std::string Printable(std::string_view text) {
  return EscapeControls(text, OutputCodePage() == CP_UTF8 ? base::ReadUtf8 : ReadByte);
}

}  // namespace cli
