// The command line of lumtabra-cli. Every flag is defined once, in one table,
// which both the parser and --help read. Parsing runs in two stages: the first
// splits the arguments into flags and tables without judging them, the second
// turns them into what a run needs (settings in the page's encoding, where each
// page goes) and rejects combinations that make no sense.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/password.h"
#include "page/generate_command.h"
#include "page/page_encoding.h"

namespace cli {

enum class FlagAction {
  kEdit,  // a text for one of the window's fifteen edits
  kOutput,
  kInfo,
  kHelp,
  kVersion,
  kJobs,
  kThreads,
  kEncoding,
  kEscape,
  kCodePage,
  kMemo,
  kSettings,
  kPasswordFile,
  kIndexFile,
  kRowsPerPage,
  kStyle,
  kIndex,
  kImages,
  kCompletion,
};

struct FlagDef {
  const char* long_name;   // without the leading "--"
  char short_name;         // 0 when there is none
  const char* value_name;  // nullptr for a switch
  FlagAction action;
  std::size_t edit;  // for kEdit: the edit's index (0 is LE1)
  const char* help;
  const char* manual = nullptr;  // the man page's paragraph (roff); nullptr: the help text as a sentence
  const char* values = nullptr;  // the words a value may be, blank-separated, for completion
};

// Every flag, in the order --help lists them; the fifteen settings' come from
// page/settings_table.h.
const std::vector<FlagDef>& Flags();

// Stage one: flags as given (the last of a repeated flag wins) and the tables.
struct RawArgs {
  std::vector<std::pair<const FlagDef*, std::string>> flags;  // in order given
  std::vector<std::string> tables;
};

// A command line that cannot be run; the message names the problem.
class UsageError : public std::exception {
 public:
  explicit UsageError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

RawArgs SplitArgs(const std::vector<std::string>& args);

// What keeps `value` from being a setting, or empty: a setting goes into the
// page as it stands, where a line break would break the page's CR LF lines
// and a NUL byte would end the text early for many a reader.
std::string NotOneLine(const std::string& value);

enum class Mode { kPages, kInfo, kHelp, kVersion, kCompletion };

using page::PageEncoding;

// Stage two.
struct RunArgs {
  Mode mode = Mode::kPages;
  page::EditTexts edits;             // in `encoding`
  std::vector<std::string> tables;   // file system encoding, as given
  std::vector<std::string> outputs;  // one per table; "-" is standard output
  std::string output_folder;         // the folder of the pages, made when missing; empty for none
  std::size_t jobs = 0;              // tables converted at once; 0: one per core
  std::size_t threads = 0;           // the most threads one page is composed on; 0: one per core
  PageEncoding encoding = PageEncoding::kWindows1251;
  bool escape = false;  // <, >, & and " in field texts become entities
  int code_page = 0;    // the code page of every table's texts; 0: each table's own
  bool memo = false;    // memo fields show their texts
  std::string shell;    // for kCompletion
  // What the tables are opened with: the password of encrypted Paradox
  // tables (null when none was given) and a stand-alone index file that
  // orders the one dBASE table (empty for none).
  std::shared_ptr<const base::Password> password;
  std::string index_file;
  std::size_t rows_per_page = 0;  // records a page, the rest on linked pages; 0: one page
  bool modern = false;            // --style modern
  // A folder given as TABLE: the folder, and the site's index page; `tables`
  // are then the tables under it. Both empty for tables given one by one.
  std::string folder;
  std::string index_page;
  std::vector<std::string> relative;  // each table's path under `folder`
  // The index the records go in the order of, by the name --info lists, in
  // `encoding`; empty for none.
  std::string index_name;
  bool images = false;  // picture cells go to files beside each page
};

// Converts a text from the terminal's encoding into `encoding`.
using FromTerminalFn = std::string (*)(const std::string& text, PageEncoding encoding);

// Reads the settings file and the password file when they are named, the
// password last, once everything else of the line is found sound; the
// settings end up in the page's encoding. Throws UsageError.
RunArgs ResolveArgs(const RawArgs& raw, FromTerminalFn from_terminal);

// Where a table's page goes when no output is named: beside it, its extension
// replaced by ".html".
std::string PageBeside(const std::string& table_path);

std::string HelpText();

}  // namespace cli
