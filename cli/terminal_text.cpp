/*
 * Recodes texts between the locale's encoding and Windows-1251 or UTF-8, looking up the locale's
 * codeset on each call to pick the route. UTF-8 and ASCII locales are taken as UTF-8, a
 * Windows-1251 locale needs one table conversion or none, and any other goes through iconv with
 * UTF-8 on the other side. Printable picks its character reader by the same codeset.
 */
#include "cli/terminal_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "base/cp1251.h"
#include "base/utf8.h"
#include "cli/control_characters.h"

namespace cli {
namespace {

std::string Codeset() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset == nullptr ? "" : codeset;
}

bool IsUtf8OrAscii(const std::string& codeset) {
  // "ANSI_X3.4-1968" is the name glibc gives ASCII in the C locale.
  return codeset.empty() || codeset == "UTF-8" || codeset == "utf8" || codeset == "ANSI_X3.4-1968" ||
         codeset == "ASCII";
}

bool IsCp1251(const std::string& codeset) { return codeset == "CP1251" || codeset == "WINDOWS-1251"; }

// Converts with iconv, putting '?' for each character that does not convert.
// `skip` tells how many input bytes a bad character takes.
std::string Iconv(const std::string& text, const char* from, const char* to,
                  std::size_t (*skip)(const char*, std::size_t)) {
  iconv_t cd = iconv_open(to, from);
  // With no converter for the pair, the text goes through unchanged.
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  while (in_left > 0) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    const std::size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    // iconv may have written characters before it stopped, so the output is kept before the result
    // is looked at.
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (r == static_cast<std::size_t>(-1)) {
      // Only the buffer was full: in and in_left have already moved on, and the next turn starts
      // with an empty buffer.
      if (errno == E2BIG) continue;
      // EILSEQ, or EINVAL for a cut-off character at the end.
      out.push_back('?');
      // skip gives at least 1, so the loop always moves forward; min keeps in_left from wrapping.
      const std::size_t n = std::min(in_left, skip(in, in_left));
      in += n;
      in_left -= n;
    }
  }
  char* dst = buffer;
  std::size_t dst_left = sizeof buffer;
  // A call without input writes whatever a stateful encoding needs to return to its initial state.
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out.append(buffer, static_cast<std::size_t>(dst - buffer));
  iconv_close(cd);
  return out;
}

std::size_t OneByte(const char*, std::size_t) { return 1; }

// The length of the UTF-8 sequence at `p`, at least one byte.
std::size_t Utf8Length(const char* p, std::size_t left) {
  const auto lead = static_cast<unsigned char>(*p);
  std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (n > left) n = left;
  for (std::size_t i = 1; i < n; ++i) {
    // Stops at a byte that continues nothing: for E2 82 41 the length is 2, so the "A" after the
    // broken sequence is still converted.
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return i;
  }
  return n;
}

// A character of the locale's encoding, as the C library reads it.
std::size_t ReadInLocale(std::string_view rest, char32_t& code_point) {
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t n = std::mbrtowc(&wide, rest.data(), rest.size(), &state);
  // mbrtowc reports bad and cut-off characters as huge values, above any size here. These and a
  // NUL give 0, meaning no character was read.
  if (n == 0 || n > rest.size()) return 0;
  code_point = static_cast<char32_t>(wide);
  return n;
}

}  // namespace

std::string FromTerminal(const std::string& text) {
  const std::string codeset = Codeset();
  if (IsUtf8OrAscii(codeset)) return base::Utf8ToCp1251(text);
  if (IsCp1251(codeset)) return text;
  // iconv goes only as far as UTF-8; the last step is the one the other locales use.
  return base::Utf8ToCp1251(Iconv(text, codeset.c_str(), "UTF-8", OneByte));
}

std::string FromTerminalToUtf8(const std::string& text) {
  const std::string codeset = Codeset();
  if (IsUtf8OrAscii(codeset)) return base::ValidUtf8(text);
  if (IsCp1251(codeset)) return base::Cp1251ToUtf8(text);
  return Iconv(text, codeset.c_str(), "UTF-8", OneByte);
}

std::string ToTerminal(const std::string& cp1251) {
  if (IsCp1251(Codeset())) return cp1251;
  return Utf8ToTerminal(base::Cp1251ToUtf8(cp1251));
}

std::string Utf8ToTerminal(const std::string& utf8) {
  const std::string codeset = Codeset();
  if (IsUtf8OrAscii(codeset)) return utf8;
  if (IsCp1251(codeset)) return base::Utf8ToCp1251(utf8);
  return Iconv(utf8, "UTF-8", codeset.c_str(), Utf8Length);
}

std::string PathToTerminal(const std::string& path) { return path; }

std::string Printable(std::string_view text) {
  return EscapeControls(text, IsUtf8OrAscii(Codeset()) ? base::ReadUtf8 : ReadInLocale);
}

}  // namespace cli
