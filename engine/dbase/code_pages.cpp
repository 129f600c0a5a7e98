#include "engine/dbase/code_pages.h"

#include "base/code_page_names.h"
#include "base/codepage.h"
#include "engine/engine_error.h"

namespace engine::dbase {
namespace {

// A .cpg holds a name of a few characters; more is no .cpg.
constexpr std::size_t kMostCpgBytes = 64;

}  // namespace

int CodePageOfCpg(std::string_view text) {
  if (text.size() > kMostCpgBytes) return 0;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text = text.substr(0, text.find_first_of("\r\n"));
  const int code_page = base::CodePageNamed(text);
  return base::CodePageConverter::Converts(code_page) ? code_page : 0;
}

TextCodePage TableCodePage(uint8_t id, const io::SiblingFiles& siblings) {
  if (id != 0) return {CodePageOfLanguageDriver(id), CodePageSource::kLanguageByte};
  std::unique_ptr<io::ByteSource> cpg;
  try {
    cpg = siblings.Open(".CPG");
  } catch (const NotRegularFile&) {
    throw;
  } catch (const EngineError&) {
    cpg = nullptr;
  }
  if (cpg) {
    const auto bytes = cpg->bytes();
    const int code_page = CodePageOfCpg({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (code_page != 0) return {code_page, CodePageSource::kCpgFile};
  }
  return {0, CodePageSource::kLanguageByte};
}

int CodePageOfLanguageDriver(uint8_t id) {
  switch (id) {
    case 0x01: return 437;    // US MS-DOS
    case 0x02: return 850;    // international MS-DOS
    case 0x03: return 1252;   // Windows ANSI
    case 0x04: return 10000;  // standard Macintosh
    case 0x08: return 865;    // Danish OEM
    case 0x09: return 437;    // Dutch OEM
    case 0x0A: return 850;    // Dutch OEM (secondary)
    case 0x0B: return 437;    // Finnish OEM
    case 0x0D: return 437;    // French OEM
    case 0x0E: return 850;    // French OEM (secondary)
    case 0x0F: return 437;    // German OEM
    case 0x10: return 850;    // German OEM (secondary)
    case 0x11: return 437;    // Italian OEM
    case 0x12: return 850;    // Italian OEM (secondary)
    case 0x13: return 932;    // Japanese Shift-JIS
    case 0x14: return 850;    // Spanish OEM (secondary)
    case 0x15: return 437;    // Swedish OEM
    case 0x16: return 850;    // Swedish OEM (secondary)
    case 0x17: return 865;    // Norwegian OEM
    case 0x18: return 437;    // Spanish OEM
    case 0x19: return 437;    // English OEM (Britain)
    case 0x1A: return 850;    // English OEM (Britain, secondary)
    case 0x1B: return 437;    // English OEM (US)
    case 0x1C: return 863;    // French OEM (Canada)
    case 0x1D: return 850;    // French OEM (secondary)
    case 0x1F: return 852;    // Czech OEM
    case 0x22: return 852;    // Hungarian OEM
    case 0x23: return 852;    // Polish OEM
    case 0x24: return 860;    // Portuguese OEM
    case 0x25: return 850;    // Portuguese OEM (secondary)
    case 0x26: return 866;    // Russian OEM
    case 0x37: return 850;    // English OEM (US, secondary)
    case 0x40: return 852;    // Romanian OEM
    case 0x4D: return 936;    // Chinese GBK (PRC)
    case 0x4E: return 949;    // Korean
    case 0x4F: return 950;    // Chinese Big5 (Taiwan)
    case 0x50: return 874;    // Thai
    case 0x57: return 1252;   // ANSI (ESRI writes it)
    case 0x58: return 1252;   // Western European ANSI
    case 0x59: return 1252;   // Spanish ANSI
    case 0x64: return 852;    // Eastern European MS-DOS
    case 0x65: return 866;    // Russian MS-DOS
    case 0x66: return 865;    // Nordic MS-DOS
    case 0x67: return 861;    // Icelandic MS-DOS
    case 0x68: return 895;    // Kamenicky (Czech) MS-DOS: no converter knows it
    case 0x69: return 620;    // Mazovia (Polish) MS-DOS: no converter knows it
    case 0x6A: return 737;    // Greek MS-DOS
    case 0x6B: return 857;    // Turkish MS-DOS
    case 0x6C: return 863;    // French-Canadian MS-DOS
    case 0x78: return 950;    // Taiwan Big5
    case 0x79: return 949;    // Hangul (Wansung)
    case 0x7A: return 936;    // PRC GBK
    case 0x7B: return 932;    // Japanese Shift-JIS (the second id for it)
    case 0x7C: return 874;    // Thai Windows
    case 0x7D: return 1255;   // Hebrew Windows
    case 0x7E: return 1256;   // Arabic Windows
    case 0x86: return 737;    // Greek OEM
    case 0x87: return 852;    // Slovenian OEM
    case 0x88: return 857;    // Turkish OEM
    case 0x96: return 10007;  // Russian Macintosh
    case 0x97: return 10029;  // Eastern European Macintosh
    case 0x98: return 10006;  // Greek Macintosh
    case 0xC8: return 1250;   // Eastern European Windows
    case 0xC9: return 1251;   // Russian Windows
    case 0xCA: return 1254;   // Turkish Windows
    case 0xCB: return 1253;   // Greek Windows
    case 0xCC: return 1257;   // Baltic Windows
    default: return 0;
  }
}

}  // namespace engine::dbase
