#include "cli/man_page.h"

#include "cli/flags.h"

namespace cli {
namespace {

// A minus sign, as roff wants it in an option.
std::string Dashed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

// The tag line: ".BR \-o ", " \-\-output " \fIPATH\fR"", ".BI \-\-title " TEXT"",
// ".BR \-h ", " \-\-help" or ".B \-\-escape".
std::string Tag(const FlagDef& f) {
  const std::string name = Dashed(std::string("--") + f.long_name);
  if (f.short_name != 0) {
    std::string tag = ".BR " + Dashed(std::string("-") + f.short_name) + " \", \" " + name;
    if (f.value_name != nullptr) tag += std::string(" \" \\fI") + f.value_name + "\\fR\"";
    return tag;
  }
  if (f.value_name != nullptr) return ".BI " + name + " \" " + f.value_name + "\"";
  return ".B " + name;
}

// The help texts are plain words: a flag whose text needs roff has a manual
// paragraph of its own.
std::string Sentence(const char* help) {
  std::string text = help;
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text + ".";
}

}  // namespace

std::string ManOptions() {
  std::string text;
  for (const FlagDef& f : Flags()) {
    text += ".TP\n" + Tag(f) + "\n";
    text += f.manual != nullptr ? std::string(f.manual) : Sentence(f.help);
    text += "\n";
  }
  return text;
}

}  // namespace cli
