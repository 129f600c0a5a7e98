// The settings file of --settings: the fifteen settings as "name = value"
// lines, so a batch of pages can share one look without a long command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cli/flags.h"

namespace cli {

// Each line is blank, a comment (its first non-blank character "#"), or
// "name = value" with the long name of a setting's option. Blanks around the
// name and the value are dropped; a "#" inside a value is part of it (colours
// are written "#FF0000"). A file that is valid UTF-8 is read as UTF-8 (a byte
// order mark is skipped), any other in the locale's encoding, converted by
// `from_terminal`. Gives (edit index, text in `encoding`) in the file's order.
// Throws UsageError naming the file, and the line where one is at fault.
std::vector<std::pair<std::size_t, std::string>> ReadSettingsFile(const std::string& path,
                                                                  PageEncoding encoding,
                                                                  FromTerminalFn from_terminal);

}  // namespace cli
