/*
 * Turns the words of the command line into a checked description of one run, and owns the flag
 * table that parsing and the help text share. SplitArgs looks only at syntax: it pairs each option
 * with its table entry and raw value. ResolveArgs then judges the values, merges the settings file
 * in under the command line and works out one output per table. Wrong use is thrown as UsageError,
 * so a run is described completely or not at all. Resolving may read files and look at folders,
 * but the code here creates none.
 */
#include "cli/flags.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>

#include "base/code_page_names.h"
#include "base/codepage.h"
#include "cli/password_file.h"
#include "cli/settings_file.h"
#include "cli/table_folder.h"
#include "page/settings_table.h"

namespace cli {
namespace {

// More threads than this only wait on the disk and each other.
constexpr std::size_t kMaxJobs = 256;

// The flags besides the fifteen settings, which come between "output" and
// "settings".
const FlagDef kOutput = {"output",
                         'o',
                         "PATH",
                         FlagAction::kOutput,
                         0,
                         "the page (one TABLE) or a folder (several, or a PATH ending in \"/\", made when "
                         "missing); \"-\" writes to standard output; without it each page goes beside its "
                         "table, the extension replaced by \".html\"",
                         R"(Where the page goes: a file for one
.IR TABLE ,
a folder for several (each page keeps its table's name).
A
.I PATH
ending in
.B /
always names a folder, which is made, with its parents, when it is missing;
any other folder must exist.
.B \-
writes to standard output.
Without this option each page goes beside its table, the extension replaced by
.BR .html .)"};

// Each entry gives, in order, the long name, the short letter (0 for none), the value's name
// (nullptr when the flag takes no value), the action, the edit index, the help line and the manual
// text, with an optional list of words for completion. That list does not check anything here:
// EncodingNamed, ModernStyleNamed and ResolveArgs test the values themselves, so a new word has to
// be added in both places. The order of the entries is their order in the help.
const FlagDef kAfterSettings[] = {
    {"settings", 0, "FILE", FlagAction::kSettings, 0,
     "read the settings above from FILE, one \"name = value\" a line, the name being the option's long name "
     "(title, sort, ...); a line starting with \"#\" is a comment; an option given on the command line wins",
     R"(Read the settings above from
.IR FILE :
one
.RI \(dq name " = " value \(dq
a line, the name being the option's long name
.RB ( title ,
.BR sort ,
.BR page\-color ,
\&...).
A line whose first non-blank character is
.B #
is a comment; a
.B #
inside a value is part of it, so colours may be written
.BR #FF0000 .
A file that is valid UTF-8 is read as UTF-8, any other in the locale's
encoding.
An option given on the command line wins over the file.)"},
    {"password-file", 0, "FILE", FlagAction::kPasswordFile, 0,
     "open encrypted Paradox tables with the password on the first line of FILE (\"-\": standard input); "
     "a password is never given on the command line itself, where others may see it",
     R"(Open encrypted (password-protected) Paradox tables with the password on the
first line of
.IR FILE ,
without its line end;
.B \-
reads that line from standard input.
The password is taken as the bytes the line holds, so a password with letters
beyond ASCII must be written in the code page the table was encrypted in.
It is never given on the command line itself, where other users of the system
may see it, and it appears in no message, page or progress line.
A table that needs a password fails without this option with
.BR "Insufficient table rights for operation. Password required." ,
and with a password that is not its own with
.BR "Invalid password given." ;
tables that need none are read as always.
Standard input cannot give both the password and the settings file.)"},
    {"index-file", 0, "FILE", FlagAction::kIndexFile, 0,
     "write the records of a dBASE TABLE in the order of FILE, a stand-alone index file (.ndx, .ntx or "
     ".idx); "
     "one TABLE only, without --sort",
     R"(Write the records of a dBASE
.I TABLE
in the order of
.IR FILE ,
a stand-alone index file the table itself does not name: a dBASE
.BR .ndx ,
a Clipper
.B .ntx
or a FoxPro
.B .idx
(either layout).
Deleted records are left out, as in every order; a descending file is read
descending; a file with a FOR condition gives only the records it holds (a
warning says so).
.B \-\-info
lists the file among the table's indexes, with its key expression.
A file made for another table fails with
.B Foreign index file format.
(its key names a field the table lacks) or
.B Corrupt index.
(it leads to records the table does not have), one made before the table
last changed with
.B Index is out of date.
(it holds another number of records, or a record twice).
It takes one
.I TABLE
and no
.BR \-\-sort ,
in a settings file either: the file gives the order.)"},
    {"index", 0, "NAME", FlagAction::kIndex, 0,
     "write the records in the order of the index NAME, as --info lists it (letter case ignored; "
     "\"(primary)\" for a Paradox table's primary index); without --sort",
     R"(Write the records in the order of the index called
.I NAME
as
.B \-\-info
lists the table's indexes, letter case ignored: any tag of a dBASE
.B .mdx
or FoxPro
.B .cdx
file (descending, expression and FOR tags included), a Paradox secondary
index, or
.B (primary)
for a Paradox table's primary index, and the file
.B \-\-index\-file
names by its file name.
A tag with a FOR condition gives only the records it holds (a warning says
so); a table without an index of that name fails, its message listing the
names it has.
It takes no
.BR \-\-sort ,
in a settings file either.)"},
    {"images", 0, nullptr, FlagAction::kImages, 0,
     "write each picture a graphic, binary or general field holds (BMP, PNG, JPEG or GIF) to the folder "
     "NAME_files beside the page NAME.html and show it there; other blobs keep their kind name",
     R"(Write each picture that a graphic, binary or general field holds to a
file in the folder
.IB NAME _files
beside the page
.IB NAME .html
and show it in its cell with an
.B <img>
element, which links it relatively.
Paradox graphic and binary blobs and dBASE or FoxPro general, picture and
binary memos qualify when their bytes are a BMP, PNG, JPEG or GIF picture; a
Paradox graphic blob's own header is dropped, and a bitmap stored without its
file header gains one.
Each file is named by its field and the record's place in the walk, its
record number or its place in the index's order
.RB ( PHOTO\-12.bmp ),
whichever thread composes it.
A blob that is no such picture, an OLE object among them, keeps its kind name.
A page for standard output cannot have pictures.)"},
    {"encoding", 0, "NAME", FlagAction::kEncoding, 0,
     "the page's encoding: windows-1251 (the default) or utf-8, which the page then declares",
     R"(The page's encoding:
.B windows\-1251
(the default) or
.BR utf\-8 ,
which the page then declares in its
.B charset
instead.)",
     "windows-1251 utf-8"},
    {"code-page", 0, "NAME", FlagAction::kCodePage, 0,
     "read every table's texts in code page NAME (a number such as 866 or 1252, or a name such as cp852, "
     "koi8-r or utf-8) instead of the one its files give",
     R"(Read the texts and field names of every table in code page
.I NAME
instead of the one the table's files give (its language byte, its
.B .cpg
file, its header, its schema's CHARSET), for tables whose code page is missing
or wrong.
.I NAME
is a number such as
.B 866
or
.BR 1252 ,
or a name such as
.BR cp852 ,
.BR koi8\-r ,
.B latin1
or
.BR utf\-8 ;
one the program cannot convert is a wrong command line.
.B \-\-info
shows the code page each table is read with and where it came from.)"},
    {"memo", 0, nullptr, FlagAction::kMemo, 0,
     "write the text of each memo (dBASE .dbt and .fpt memos, Paradox memos and formatted memos) into its "
     "cell instead of \"(MEMO)\", each line break as <br>",
     R"(Write the text of each memo into its cell instead of
.BR (MEMO) :
dBASE III, dBASE IV and FoxPro memos, Paradox memos and the text of
formatted memos, converted like the table's other texts, without the
blanks and NULs that end them, each line break written as
.BR <br> .
A memo without text gives an empty cell
.RB ( _ ).
A memo whose memo file is missing or damaged keeps
.B (MEMO)
and a warning names the file; binary, OLE and graphic fields keep their
names.
Without this option nothing of a memo's text is read.)"},
    {"escape", 0, nullptr, FlagAction::kEscape, 0,
     "write <, >, & and \" in field names and cells as &lt; &gt; &amp; &quot;, for tables whose texts are "
     "not "
     "trusted (the settings go in as given)",
     R"(Write
.BR < ,
.BR > ,
.B &
and
.B \(dq
in field names and cells as
.BR &lt; ,
.BR &gt; ,
.B &amp;
and
.BR &quot; ,
for tables whose texts are not trusted.
The settings go in as given.
Without this option the texts go in exactly as the table holds them.)"},
    {"rows-per-page", 0, "N", FlagAction::kRowsPerPage, 0,
     "write N records a page: NAME.html, NAME-2.html, ..., each a whole page with links to the first, "
     "previous, next and last pages and \"records A-B of C\" after the table",
     R"(Write
.I N
records a page: the first
.I N
to
.IR NAME .html,
the next
.I N
to
.IR NAME \-2.html,
and so on.
Each is a whole page (head, heading, header row) with a line after the table
that links the first, previous, next and last pages and tells
.RI \(dqrecords " A" \- "B " of " C" \(dq.
The record rows of all the pages together are exactly those of the one page
without this option; a table of no more than
.I N
records gives that one page, without links.
The pages cannot go to standard output.)"},
    {"style", 0, "NAME", FlagAction::kStyle, 0,
     "modern: an HTML5 page (UTF-8 unless --encoding says otherwise) with a built-in style sheet onto which "
     "the settings are mapped; classic (the default): the HTML 4.0 page",
     R"(With
.BR modern ,
write an HTML5 page: UTF-8 unless
.B \-\-encoding
says otherwise, a viewport for phones, the table's name as its caption, a
header row that stays in view while scrolling, alternating rows, numbers,
money, dates and times aligned on the right, cells that wrap rather than
make the page wider than the screen.
The colour, border, width, alignment, padding, spacing and background
picture settings become rules of its style sheet; a colour or length that
holds anything but letters, digits, blanks and
.B #%.,()+\-
is left out.
.B classic
(the default) writes the HTML 4.0 page.)",
     "classic modern"},
    {"jobs", 'j', "N", FlagAction::kJobs, 0,
     "convert N tables at once (default: one per processor core); messages keep the order of the tables",
     R"(Convert
.I N
tables at once, from 1 to 256 (default: one per processor core).
Each table's messages stay whole and come in the order of the tables.
Fewer are converted at once when the limit on open files leaves no room for
.IR N ;
the soft limit is first raised as far as the hard one.)"},
    {"threads", 0, "N", FlagAction::kThreads, 0,
     "compose each page on up to N threads (default: one per processor core; 1: on one thread); small "
     "tables take one, and with --jobs the tables share the cores",
     R"(Compose each page on up to
.I N
threads, from 1 to 256 (default: one per processor core): the records are cut
into runs composed at once, and the page comes out byte for byte as composed on
one thread.
.B 1
composes it on one thread.
Small tables take one thread whatever
.I N
is; with
.B \-\-jobs
the tables converted at once share the cores, so no more threads run than
there are cores.)"},
    {"info", 0, nullptr, FlagAction::kInfo, 0,
     "print each table's fields (name and class), indexes (name, fields, options) and record count "
     "instead of writing a page",
     R"(Print each table's fields (name and class), indexes (name, fields, options)
and record count instead of writing a page.
It cannot be combined with
.BR \-\-output .)"},
    {"help", 'h', nullptr, FlagAction::kHelp, 0, "print this help and end",
     "Print the list of options and end."},
    {"version", 0, nullptr, FlagAction::kVersion, 0, "print the version and end"},
    {"completion", 0, "SHELL", FlagAction::kCompletion, 0, "print the completion script for SHELL and end",
     R"(Print the completion script for
.I SHELL
.RB ( bash
only) and end.)",
     "bash"},
};

// Puts the table together from three parts, so a setting added to page::kSettings becomes an
// option, a help entry and a completion word without a change here.
std::vector<FlagDef> MakeFlags() {
  std::vector<FlagDef> flags = {kOutput};
  for (const page::Setting& s : page::kSettings) {
    // All settings share the action kEdit; the edit index alone tells ResolveArgs which text of
    // the run the value fills.
    flags.push_back({s.option, s.short_option, s.value_name, FlagAction::kEdit, s.edit, s.help, s.manual});
  }
  flags.insert(flags.end(), std::begin(kAfterSettings), std::end(kAfterSettings));
  return flags;
}

// Matches the whole name only: "out" does not find "output". The result points into the table that
// Flags() keeps, so it may be held on to; nullptr means there is no such flag.
const FlagDef* FindLong(const std::string& name) {
  for (const auto& f : Flags()) {
    if (name == f.long_name) return &f;
  }
  return nullptr;
}

const FlagDef* FindShort(char name) {
  for (const auto& f : Flags()) {
    // A short name of 0 means the flag has none; without the first test a NUL character would
    // match the first such flag.
    if (f.short_name != 0 && f.short_name == name) return &f;
  }
  return nullptr;
}

std::string Spelling(const FlagDef& f) { return std::string("--") + f.long_name; }

// The overload with an error code does not throw, so a path that is missing or cannot be examined
// simply counts as no folder.
bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// Windows paths also separate folders with '\\' and end a drive with ':'.
#if defined(_WIN32)
constexpr const char* kSeparators = "/\\:";
#else
// A backslash is an ordinary character in a file name here, so it must not split a path.
constexpr const char* kSeparators = "/";
#endif

// The emptiness test has to come first, as back() on an empty string is undefined.
bool EndsInSeparator(const std::string& path) {
  return !path.empty() && std::string_view(kSeparators).find(path.back()) != std::string_view::npos;
}

// Gives what follows the last separator: "site/a.html" becomes "a.html", a bare name stays as it
// is, and a path ending in a separator gives an empty string.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A count of threads for the flag `name`.
std::size_t ThreadCount(const char* name, const std::string& value) {
  std::size_t n = 0;
  // Signs, blanks and letters are refused here because std::stoul would accept some of them, and
  // the length limit keeps it from overflowing. Text that fails leaves n at 0, so the range test
  // below reports it with the same message: "0256" gives 256, while "+4", "0" and "257" are all
  // refused.
  const bool digits =
      !value.empty() && value.size() <= 4 && value.find_first_not_of("0123456789") == std::string::npos;
  if (digits) n = static_cast<std::size_t>(std::stoul(value));
  if (n < 1 || n > kMaxJobs) {
    throw UsageError(std::string("'--") + name + "' takes a whole number from 1 to " +
                     std::to_string(kMaxJobs) + ", not '" + value + "'");
  }
  return n;
}

// Acceptance rests on whether the converter handles the code page, not on the name alone, so a
// page that can be named but not converted is refused while the command line is read rather than
// at the first table.
int CodePageOption(const std::string& value) {
  const int code_page = base::CodePageNamed(value);
  if (!base::CodePageConverter::Converts(code_page)) {
    throw UsageError("unknown code page '" + value +
                     "' (a number such as 866 or a name such as cp1252 or utf-8)");
  }
  return code_page;
}

// Nine digits at most keep the number below 2^32, so std::stoul cannot overflow even where
// unsigned long has 32 bits. Malformed text becomes 0 and is refused together with a real 0, which
// matters because ResolveArgs takes a rows_per_page above 0 as the sign that pages are to be
// split.
std::size_t RowsPerPage(const std::string& value) {
  const bool digits =
      !value.empty() && value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos;
  const std::size_t n = digits ? static_cast<std::size_t>(std::stoul(value)) : 0;
  if (n < 1) {
    throw UsageError("'--rows-per-page' takes a whole number from 1 to 999999999, not '" + value + "'");
  }
  return n;
}

// The name must match exactly, letter case included, unlike the names EncodingNamed takes.
bool ModernStyleNamed(const std::string& value) {
  if (value == "modern") return true;
  if (value == "classic") return false;
  throw UsageError("unknown style '" + value + "' (classic or modern)");
}

// A folder TABLE: every table under it, each page under the output folder
// by its path there, or beside its table without one; the folder's index
// page goes with them.
void FolderRun(RunArgs& run, const std::optional<std::string>& output) {
  // ResolveArgs comes here as soon as one TABLE is a folder; once more than one TABLE is refused,
  // front() is certain to be that folder.
  if (run.tables.size() > 1) {
    throw UsageError("a folder TABLE converts every table under it, so it is the only TABLE: " +
                     run.tables.front());
  }
  if (!run.index_file.empty()) throw UsageError("'--index-file' orders one table, not a folder of them");
  if (output && *output == "-") {
    throw UsageError("a folder's pages cannot go to standard output; '--output' names a folder for them");
  }
  // A path that does not exist passes this test and is taken for a folder still to be made, even
  // without a final separator. That differs from a run over plain tables, where a missing "site"
  // would be the name of the page itself. Only something that exists and is no folder is refused.
  if (output && !EndsInSeparator(*output) && !IsFolder(*output)) {
    std::error_code ec;
    if (std::filesystem::exists(*output, ec)) {
      throw UsageError("with a folder TABLE '--output' must name a folder: " + *output);
    }
  }
  // The folder's name has to be saved before the list of tables is cleared below, since it is the
  // first entry of that list.
  run.folder = run.tables.front();
  run.relative = TablesUnder(run.folder);
  const std::string base = output ? *output : run.folder;
  // A separator is added only where none stands: "site" becomes "site/", and "site/" stays as it
  // is.
  const std::string joined = EndsInSeparator(base) ? base : base + "/";
  run.tables.clear();
  const std::string from = EndsInSeparator(run.folder) ? run.folder : run.folder + "/";
  // Keeps relative, tables and outputs in step, so that one index means the same table in all
  // three. With the folder "data", the relative path "a/b.db" and the output "site", the table is
  // "data/a/b.db" and its page "site/a/b.html"; without an output the page is "data/a/b.html".
  for (const std::string& relative : run.relative) {
    run.tables.push_back(from + relative);
    run.outputs.push_back(output ? joined + PageBeside(relative) : PageBeside(from + relative));
  }
  // Left unset when the pages go beside their tables, since those folders exist already; the index
  // page below is wanted in both cases.
  if (output) run.output_folder = *output;
  run.index_page = joined + "index.html";
}

// Lowers ASCII letters by hand, so that "UTF-8" and "Windows-1251" are recognised whatever the
// locale; the message still quotes the value as it was typed.
PageEncoding EncodingNamed(const std::string& value) {
  std::string name;
  for (char c : value) name.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  if (name == "utf-8" || name == "utf8") return PageEncoding::kUtf8;
  if (name == "windows-1251" || name == "cp1251") return PageEncoding::kWindows1251;
  throw UsageError("unknown page encoding '" + value + "' (windows-1251 or utf-8)");
}

}  // namespace

// Returns words that fit after "holds" in a message, or an empty string when the value is fine.
// The NUL is looked for first, so a value with both a NUL and a line break is reported for its
// NUL.
std::string NotOneLine(const std::string& value) {
  if (value.find('\0') != std::string::npos) return "a NUL byte";
  if (value.find_first_of("\r\n") != std::string::npos) return "a line break";
  return "";
}

// The table is built on the first call and never changed afterwards. The pointers that FindLong,
// FindShort and the raw arguments carry depend on that: adding to the vector later could move the
// entries and leave them dangling.
const std::vector<FlagDef>& Flags() {
  static const std::vector<FlagDef> flags = MakeFlags();
  return flags;
}

// Handles the four ways of giving a value: "--jobs=4", "--jobs 4", "-j4" and "-j 4". The meaning
// of a value is not examined, and options and tables may be mixed freely; each list keeps the
// order of the command line.
RawArgs SplitArgs(const std::vector<std::string>& args) {
  RawArgs raw;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The length test makes a lone "-" and an empty argument a TABLE, and it also guarantees that
    // arg[1] exists further down.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      raw.tables.push_back(arg);
      continue;
    }
    if (arg == "--") {
      // From here on everything is a TABLE, which is how a table whose name starts with "-" can be
      // given.
      options_done = true;
      continue;
    }
    const FlagDef* flag = nullptr;
    std::optional<std::string> value;  // given in the same argument
    std::string given;
    if (arg[1] == '-') {
      // Splits at the first "=", so a value may hold others: "--title=a=b" gives the value "a=b".
      // For "--jobs=4" the sign is at 6 and the name is the 4 characters from 2 on. "--title=" has
      // a value, an empty one, and so does not take the next argument.
      const std::size_t eq = arg.find('=');
      given = arg.substr(0, eq);
      flag = FindLong(arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2));
      if (eq != std::string::npos) value = arg.substr(eq + 1);
    } else {
      given = arg.substr(0, 2);
      flag = FindShort(arg[1]);
      // Whatever follows the letter is its value, so short options cannot be bundled: "-hj" is
      // "-h" with the value "j", which is refused, and "-j=4" passes on "=4".
      if (arg.size() > 2) value = arg.substr(2);
    }
    if (flag == nullptr) throw UsageError("unknown option '" + given + "'");
    if (flag->value_name == nullptr) {
      if (value) throw UsageError("option '" + Spelling(*flag) + "' takes no value");
      raw.flags.emplace_back(flag, "");
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError("option '" + given + "' needs a " + flag->value_name);
      // The next argument is taken whatever it looks like, even "--" or something that starts with
      // "-"; "--output -" relies on this. Advancing i keeps the loop from reading it again as an
      // option or a TABLE.
      value = args[++i];
    }
    raw.flags.emplace_back(flag, *value);
  }
  return raw;
}

// Works in an order that matters: the page's encoding, then the other flags, then the settings
// file, and only then the checks between options, which need the merged settings. When an option
// is repeated, its last value counts. Help, version and completion return early, before a TABLE is
// asked for.
RunArgs ResolveArgs(const RawArgs& raw, FromTerminalFn from_terminal) {
  RunArgs run;
  std::optional<std::string> output;
  std::optional<std::string> settings_file;
  std::optional<std::string> password_file;
  // Marks the settings given on the command line. An empty text in run.edits could not tell this,
  // as "--title=" sets an empty title on purpose and must still win over the file.
  std::array<bool, std::tuple_size_v<page::EditTexts>> given{};
  bool info = false;
  // The settings go into the page's encoding, wherever --encoding stands;
  // the HTML5 page is in UTF-8 unless it says otherwise.
  bool encoding_given = false;
  for (const auto& [flag, value] : raw.flags) {
    if (flag->action == FlagAction::kEncoding) {
      run.encoding = EncodingNamed(value);
      encoding_given = true;
    }
    if (flag->action == FlagAction::kStyle) run.modern = ModernStyleNamed(value);
  }
  // Decided after the whole pass, so the order of the two options makes no difference: "--style
  // modern --encoding windows-1251" keeps windows-1251 either way round.
  if (run.modern && !encoding_given) run.encoding = PageEncoding::kUtf8;
  for (const auto& [flag, value] : raw.flags) {
    switch (flag->action) {
      case FlagAction::kEdit:
        // Holds a command line setting to one line, as a line of the settings file is by nature.
        if (const std::string problem = NotOneLine(value); !problem.empty()) {
          throw UsageError("option '" + Spelling(*flag) + "' holds " + problem +
                           "; a setting is one line of text");
        }
        // Relies on the pass above: run.encoding must be final before any text is converted into
        // it.
        run.edits[flag->edit] = from_terminal(value, run.encoding);
        given[flag->edit] = true;
        break;
      case FlagAction::kOutput:
        if (value.empty()) throw UsageError("option '--output' needs a PATH, not an empty one");
        output = value;
        break;
      case FlagAction::kInfo: info = true; break;
      // Returns at once, so flags further along are not judged by this loop: "--help --jobs 0"
      // prints the help, while "--jobs 0 --help" fails. Unknown options and wrong values of
      // --encoding and --style fail in both orders, having been looked at earlier.
      case FlagAction::kHelp: run.mode = Mode::kHelp; return run;
      case FlagAction::kVersion: run.mode = Mode::kVersion; return run;
      case FlagAction::kCompletion:
        if (value != "bash") throw UsageError("no completion for the shell '" + value + "' (only bash)");
        run.mode = Mode::kCompletion;
        run.shell = value;
        return run;
      case FlagAction::kJobs: run.jobs = ThreadCount("jobs", value); break;
      case FlagAction::kThreads: run.threads = ThreadCount("threads", value); break;
      // Already dealt with in the first pass, as is kStyle below.
      case FlagAction::kEncoding: break;
      case FlagAction::kEscape: run.escape = true; break;
      case FlagAction::kCodePage: run.code_page = CodePageOption(value); break;
      case FlagAction::kMemo: run.memo = true; break;
      case FlagAction::kRowsPerPage: run.rows_per_page = RowsPerPage(value); break;
      case FlagAction::kStyle: break;
      case FlagAction::kImages: run.images = true; break;
      case FlagAction::kIndex:
        if (value.empty()) throw UsageError("option '--index' needs a NAME, not an empty one");
        // Converted like a setting, so it depends on the final encoding too.
        run.index_name = from_terminal(value, run.encoding);
        break;
      // Only the name is kept for now; the file is read after the loop, when it is known which
      // settings the command line gives.
      case FlagAction::kSettings: settings_file = value; break;
      case FlagAction::kPasswordFile:
      case FlagAction::kIndexFile:
        // The two file options share this check, and the action then tells which of them the name
        // belongs to.
        if (value.empty())
          throw UsageError("option '" + Spelling(*flag) + "' needs a FILE, not an empty one");
        if (flag->action == FlagAction::kPasswordFile) {
          password_file = value;
        } else {
          run.index_file = value;
        }
        break;
    }
  }
  // Whichever read first would leave the other nothing to read.
  if (password_file && settings_file && SameFile(*password_file, *settings_file)) {
    throw UsageError("the password and the settings cannot both be read from " +
                     (*password_file == "-" ? std::string("standard input") : *password_file));
  }
  if (settings_file) {
    // The file fills in only what the command line left open. With "--title A" and a file that
    // sets title to B and sort to C, the run has title A and sort C.
    for (const auto& [edit, text] : ReadSettingsFile(*settings_file, run.encoding, from_terminal)) {
      if (!given[edit]) run.edits[edit] = text;
    }
  }
  if (raw.tables.empty()) throw UsageError("no TABLE given");
  run.tables = raw.tables;
  // One folder among the tables is enough to take this road, where FolderRun then refuses any
  // company for it.
  const bool folder_table = std::any_of(run.tables.begin(), run.tables.end(), IsFolder);
  if (folder_table) {
    // Has to be tested before FolderRun, which would otherwise build page paths under an output
    // that --info never writes to.
    if (info && output) throw UsageError("'--info' writes no page, so '--output' has no place beside it");
    FolderRun(run, output);
    if (password_file) run.password = ReadPasswordFile(*password_file);
    // --info of every table under the folder, and no index page.
    if (info) {
      // FolderRun is still needed for its list of tables; only the pages it planned are dropped
      // again, so that run.outputs is empty under --info just as it is for plain tables.
      run.mode = Mode::kInfo;
      run.outputs.clear();
      run.index_page.clear();
    }
    return run;
  }
  if (!run.index_file.empty()) {
    if (run.tables.size() > 1) {
      throw UsageError("'--index-file' orders one table, so it takes one TABLE, not " +
                       std::to_string(run.tables.size()));
    }
    // An order named twice would leave one of them unheeded.
    if (!run.edits[page::kSortEdit].empty()) {
      throw UsageError(
          "'--index-file' gives the order, so '--sort' (or 'sort' in a settings file) has no place "
          "beside it");
    }
  }
  // The same rule for a named index. --index and --index-file may stand together, since the name
  // can be that of the file given.
  if (!run.index_name.empty() && !run.edits[page::kSortEdit].empty()) {
    throw UsageError(
        "'--index' gives the order, so '--sort' (or 'sort' in a settings file) has no place beside it");
  }
  if (password_file) run.password = ReadPasswordFile(*password_file);
  if (info) {
    if (output) throw UsageError("'--info' writes no page, so '--output' has no place beside it");
    run.mode = Mode::kInfo;
    // Leaves run.outputs empty, as there is no page to write.
    return run;
  }
  const bool several = run.tables.size() > 1;
  // An output ending in a separator names a folder, which the run makes (with
  // its parents) when it is missing; nothing is made while the line is read.
  const bool folder = output && *output != "-" && (EndsInSeparator(*output) || IsFolder(*output));
  // A single table may name a file that does not exist yet: "out" is then the page, and "out/" a
  // folder. With two tables "out" would have to hold both pages, so it must be recognisable as a
  // folder. "-" is let through, and each page then goes to standard output.
  if (output && *output != "-" && several && !folder) {
    throw UsageError(
        "with several tables '--output' must name a folder, an existing one or one ending in '/': " +
        *output);
  }
  // Passes the folder on to the run, which may have to make it; the trailing separator, if there
  // is one, stays.
  if (folder) run.output_folder = *output;
  if (run.rows_per_page > 0 && output && *output == "-") {
    throw UsageError("'--rows-per-page' writes several pages, which cannot go to standard output");
  }
  if (run.images && output && *output == "-") {
    throw UsageError(
        "'--images' writes the pictures beside the page, so the page cannot go to standard output");
  }
  // Adds exactly one output for each table, in the same order, so that the two lists can be walked
  // together.
  for (const auto& table : run.tables) {
    if (!output) {
      run.outputs.push_back(PageBeside(table));
    } else if (*output == "-") {
      run.outputs.push_back("-");
    } else if (folder) {
      const std::string joined = EndsInSeparator(*output) ? *output : *output + "/";
      // Only the name of the page is kept, not the folders of the table: "data/a.db" with the
      // output "site" gives "site/a.html".
      run.outputs.push_back(joined + FileNameOf(PageBeside(table)));
    } else {
      run.outputs.push_back(*output);
    }
  }
  return run;
}

// Replaces the last extension: "data/a.b.db" becomes "data/a.b.html". A dot counts only after the
// first character of the name, so the one in "v1.2/table" is left alone and the result is
// "v1.2/table.html"; ".hidden" likewise becomes ".hidden.html".
std::string PageBeside(const std::string& table_path) {
  const std::size_t slash = table_path.find_last_of(kSeparators);
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = table_path.find_last_of('.');
  // A dot that opens the name (".hidden") starts no extension.
  if (dot == std::string::npos || dot <= name_start) return table_path + ".html";
  return table_path.substr(0, dot) + ".html";
}

// Builds the options from the same table that the parser uses. Each option stands on the left and
// its help is wrapped in a column that starts after 32 characters, with no line above 79 unless a
// single word is too long for it.
std::string HelpText() {
  std::string text =
      "Usage: lumtabra-cli [OPTIONS] TABLE...\n"
      "Writes each Paradox (.db) or dBASE (.dbf) table as an HTML page.\n"
      "Exit status: 0 when every page was written, 1 when a table failed, 2 for a\n"
      "wrong command line.\n"
      "\nOptions:\n";
  constexpr std::size_t kIndent = 32;
  constexpr std::size_t kWidth = 79;
  for (const auto& f : Flags()) {
    std::string line = "  ";
    // The four blanks are as wide as "-o, ", which keeps the long names in one column.
    line += f.short_name != 0 ? std::string("-") + f.short_name + ", " : std::string("    ");
    line += Spelling(f);
    if (f.value_name != nullptr) line += std::string(" ") + f.value_name;
    // An option part of 32 characters or more gets a line of its own and the help starts below it;
    // at 31 there is still room for one separating blank.
    if (line.size() >= kIndent) {
      text += line + "\n";
      line.clear();
    }
    // The help words, wrapped under one another.
    const std::string help = f.help;
    std::size_t at = 0;
    while (at < help.size()) {
      std::size_t end = help.find(' ', at);
      if (end == std::string::npos) end = help.size();
      const std::string word = help.substr(at, end - at);
      // The first condition makes sure a line has at least one word before it is broken, so a word
      // wider than the column is put out as it is and not preceded by an empty line. With 70
      // characters on the line, a word of 8 still fits (70 + 1 + 8 = 79) and one of 9 moves down.
      if (line.size() > kIndent && line.size() + 1 + word.size() > kWidth) {
        text += line + "\n";
        line.clear();
      }
      // A short line is either the option part or one just cleared by a break; both are padded to
      // the column, while a line already holding help words gets a single blank.
      if (line.size() < kIndent)
        line.resize(kIndent, ' ');
      else
        line += ' ';
      line += word;
      // Steps over the blank. After the last word this goes one past the end of the text, which
      // ends the loop.
      at = end + 1;
    }
    // Writes the last line, which the loop leaves unfinished.
    text += line + "\n";
  }
  return text;
}

}  // namespace cli
