// What the command line prints about a table: messages, warnings and the
// texts in them, in the terminal's encoding, and on a terminal with control
// characters shown rather than obeyed.
#pragma once

#include <string>
#include <vector>

namespace cli {

// A text of the locale's encoding (a table's name as given, a usage message)
// for a stream; `terminal` says the stream is one.
std::string Shown(const std::string& text, bool terminal);

// Windows-1251 text (a warning, a field name) for a stream.
std::string ShownCp1251(const std::string& cp1251, bool terminal);

// UTF-8 text (a field name read for a UTF-8 page) for a stream.
std::string ShownUtf8(const std::string& utf8, bool terminal);

// An error display's text (Windows-1251), its line breaks the terminal's own,
// with each of the files it names (`paths`, as the file system spells them)
// spelled so rather than as the Windows-1251 text could hold it.
std::string TerminalMessage(const std::string& text, const std::vector<std::string>& paths, bool terminal);

}  // namespace cli
