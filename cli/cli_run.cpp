#include "cli/cli_run.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "base/cp1251.h"
#include "base/error_text.h"
#include "base/exception.h"
#include "base/worker_pool.h"
#include "cli/answered_dialog.h"
#include "cli/batch_view.h"
#include "cli/completion.h"
#include "cli/flags.h"
#include "cli/open_files.h"
#include "cli/ordered_jobs.h"
#include "cli/progress_line.h"
#include "cli/site_index.h"
#include "cli/table_info.h"
#include "cli/terminal_message.h"
#include "cli/terminal_size.h"
#include "cli/terminal_text.h"
#include "page/generate_command.h"
#include "platform/page_file/page_file_common.h"
#include "platform/process_regional_settings.h"
#include "table/table_kind.h"

#ifndef LUMTABRA_VERSION
#define LUMTABRA_VERSION "0"
#endif

namespace cli {
namespace {

std::string FromTerminalIn(const std::string& text, PageEncoding encoding) {
  return encoding == PageEncoding::kUtf8 ? FromTerminalToUtf8(text) : FromTerminal(text);
}

// Two spellings of one path give one key.
std::string SamePathKey(const std::string& path) {
  std::error_code ec;
  const auto key = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : key.string();
}

constexpr const char* kStandardOutput = "standard output";
// Where a page waits for its turn on standard output.
constexpr const char* kSpool = "the temporary file of a page for standard output";

// A failed write, naming what was written to and the system's reason.
base::EWriteError WriteError(const char* what, int errnum) {
  return base::EWriteError(std::string("Cannot write ") + what + ". " +
                           base::Utf8ToCp1251(std::generic_category().message(errnum)));
}

void Write(std::FILE* stream, std::string_view bytes, const char* what = kStandardOutput) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) throw WriteError(what, errno);
}

void Flush(std::FILE* stream, const char* what = kStandardOutput) {
  if (std::fflush(stream) != 0) throw WriteError(what, errno);
}

// A run whose output did not all arrive fails, a full disk or a closed pipe
// included. A table's own output failing has been reported with the table.
// `earlier`: the reason a write before the flush failed with, 0 if none did.
int Delivered(int code, std::FILE* out, std::FILE* err, int earlier = 0) {
  const bool flushed = std::fflush(out) == 0;
  const int error = !flushed ? errno : earlier != 0 ? earlier : EIO;
  if (!flushed || std::ferror(out) != 0) {
    if (code == kExitOk) {
      const std::string text = ToTerminal(WriteError(kStandardOutput, error).detail());
      std::fprintf(err, "lumtabra-cli: %s\n", text.c_str());
    }
    code = kExitTableFailed;
  }
  // Messages that could not be written leave nothing else to tell.
  if (std::fflush(err) != 0 || std::ferror(err) != 0) code = kExitTableFailed;
  return code;
}

// Standard output as a page's stream: what was written before a failure
// cannot be taken back, but the failure still fails the table.
class OutputStream : public page::PageStream {
 public:
  explicit OutputStream(std::FILE* out, const char* what = kStandardOutput) : out_(out), what_(what) {}
  void Write(std::string_view chunk) override { cli::Write(out_, chunk, what_); }
  void Commit() override { Flush(out_, what_); }

 private:
  std::FILE* out_;
  const char* what_;
};

// Regional settings are read once per page, by threads that may run at once;
// the C library's locale queries share their answers' storage, so one at a time.
class SharedRegional : public ports::RegionalSettingsSource {
 public:
  explicit SharedRegional(base::TextEncoding encoding) : locale_(encoding) {}
  ports::RegionalSettings Read() const override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return locale_.Read();
  }

 private:
  mutable std::mutex mutex_;
  platform::ProcessRegionalSettings locale_;
};

// Makes the folder the pages go to, with its parents, when it is missing;
// returns why it could not be made, or nothing.
std::optional<base::Exception> MakeFolder(const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec && std::filesystem::is_directory(folder, ec)) return std::nullopt;
  if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
  std::error_code ignored;
  const std::string full = std::filesystem::absolute(folder, ignored).string();
  return base::Exception("Cannot create folder \"" + base::Utf8ToCp1251(full) + "\". " +
                             platform::page_file::TrimmedSystemText(base::Utf8ToCp1251(ec.message())),
                         {full});
}

// A page's path without its extension: where its pictures' folder is named from.
std::string PageBase(const std::string& page) {
  const std::size_t slash = page.find_last_of("/\\");
  const std::size_t dot = page.find_last_of('.');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return dot == std::string::npos || dot <= name ? page : page.substr(0, dot);
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// What one table leaves for the thread that reports, in the tables' order.
struct Outcome {
  bool ok = false;
  std::string out;                   // --info text, for standard output
  File spool{nullptr, std::fclose};  // a page for standard output, made while others were
  std::string messages;              // for standard error
};

// A core of the run's budget, held by a thread that converts a table.
class HeldCore {
 public:
  explicit HeldCore(base::CoreBudget& cores) : cores_(cores), held_(cores.TryTake(1)) {}
  ~HeldCore() { cores_.Give(held_); }
  HeldCore(const HeldCore&) = delete;
  HeldCore& operator=(const HeldCore&) = delete;

 private:
  base::CoreBudget& cores_;
  std::size_t held_;
};

class CliRun {
 public:
  CliRun(const RunArgs& args, std::FILE* out, std::FILE* err)
      : args_(args),
        out_(out),
        err_(err),
        out_terminal_(IsTerminal(out)),
        err_terminal_(IsTerminal(err)),
        outcomes_(args.tables.size()),
        rows_(args.tables.size()),
        regional_(args.encoding),
        cores_(std::max(base::ProcessorCores(), args.jobs)) {}

  int Pages() {
    const std::size_t threads = Threads();
    ProgressLine progress(err_, IsTerminal(err_), args_.tables);
    const std::vector<std::optional<base::Exception>> refusals = Refusals(MakeFolder(args_.output_folder));
    RunInOrder(
        args_.tables.size(), threads,
        [&](std::size_t i) {
          progress.Started(i);
          Outcome& o = outcomes_[i];
          o.ok = Guarded(
              args_.tables[i], o.messages,
              [&] {
                if (refusals[i]) throw *refusals[i];
                OnePage(i, threads > 1, progress.enabled() ? &progress.Walk(i) : nullptr);
              },
              &rows_[i].message);
          progress.Ended(i);
        },
        [&](std::size_t i) {
          progress.Wipe();
          Report(i);
        },
        [&] { progress.Draw(); });
    progress.Wipe();
    if (!args_.index_page.empty()) SiteIndex();
    return Delivered(failed_ ? kExitTableFailed : kExitOk, out_, err_);
  }

  int Info() {
    RunInOrder(
        args_.tables.size(), Threads(),
        [&](std::size_t i) {
          Outcome& o = outcomes_[i];
          const std::string& path = args_.tables[i];
          o.ok = Guarded(path, o.messages, [&] {
            table::TTable table("Table1");
            table.SetOpenOptions(OpenOptions());
            table.SetTableName(path);
            table.Open();
            o.out = Shown(path, out_terminal_) + "\n" + TableInfo(table, out_terminal_);
            o.messages += Warnings(path, table);
          });
        },
        [&](std::size_t i) { Report(i); }, [] {});
    return Delivered(failed_ ? kExitTableFailed : kExitOk, out_, err_);
  }

 private:
  std::size_t Threads() const {
    std::size_t n = args_.jobs;
    if (n == 0) n = base::ProcessorCores();
    return std::min({n, args_.tables.size(), JobsTheOpenFileLimitAllows()});
  }

  // Why a table's page may not be written, decided before any is, in the
  // order of the tables; none when it may. `no_folder` tells why the pages'
  // folder could not be made.
  std::vector<std::optional<base::Exception>> Refusals(
      const std::optional<base::Exception>& no_folder) const {
    std::vector<std::optional<base::Exception>> refusals(args_.tables.size());
    std::set<std::string> claimed;
    if (!args_.index_page.empty()) claimed.insert(SamePathKey(args_.index_page));
    for (std::size_t i = 0; i < args_.tables.size(); ++i) {
      const std::string& output = args_.outputs[i];
      if (output == "-") continue;
      if (no_folder) {
        refusals[i] = no_folder;
      } else if (!claimed.insert(SamePathKey(output)).second) {
        // Two tables of one name (a.db and a.dbf) must not write one page over
        // the other in the same run.
        refusals[i] = base::Exception("The page " + base::Utf8ToCp1251(output) +
                                          (SamePathKey(output) == SamePathKey(args_.index_page)
                                               ? " is the folder's index page"
                                               : " was already written for an earlier table"),
                                      {output});
      }
    }
    if (args_.rows_per_page > 0) RefuseLaterPages(refusals);
    return refusals;
  }

  // With split pages, a table whose page is named as a later page of another
  // table's (a-2.db beside a.db) would write over it, or that page over its
  // own, whichever came last.
  void RefuseLaterPages(std::vector<std::optional<base::Exception>>& refusals) const {
    std::map<std::string, std::size_t> firsts;
    for (std::size_t i = 0; i < args_.tables.size(); ++i) firsts.emplace(SamePathKey(args_.outputs[i]), i);
    for (std::size_t i = 0; i < args_.tables.size(); ++i) {
      const std::string& output = args_.outputs[i];
      const std::size_t dot = output.find_last_of('.');
      const std::size_t dash = output.find_last_of('-', dot);
      if (refusals[i] || dot == std::string::npos || dash == std::string::npos || dash + 1 >= dot) continue;
      const std::string number = output.substr(dash + 1, dot - dash - 1);
      if (number.find_first_not_of("0123456789") != std::string::npos || number[0] == '0') continue;
      const auto first = firsts.find(SamePathKey(output.substr(0, dash) + output.substr(dot)));
      if (first == firsts.end() || first->second == i) continue;
      refusals[i] = base::Exception("The page " + base::Utf8ToCp1251(output) + " may be a later page of " +
                                        base::Utf8ToCp1251(args_.tables[first->second]),
                                    {output});
    }
  }

  // How every table of the run is opened: for the page's encoding, in the
  // code page the user named, with memo texts when asked for, with the
  // password and the stand-alone index file the command line gives.
  engine::OpenOptions OpenOptions() const {
    engine::OpenOptions options;
    options.text_encoding = args_.encoding;
    options.code_page = args_.code_page;
    options.memo_texts = args_.memo;
    options.password = args_.password;
    options.index_file = args_.index_file;
    options.blob_bytes = args_.images;
    return options;
  }

  void OnePage(std::size_t i, bool parallel, WalkProgress* walk) {
    // A folder's pages go into folders of their own under the output folder.
    if (!args_.folder.empty()) {
      const std::string parent = std::filesystem::path(args_.outputs[i]).parent_path().string();
      if (std::optional<base::Exception> no_folder = MakeFolder(parent)) throw *no_folder;
    }
    // The tables converted at once and their pages' workers share the cores.
    const HeldCore core(cores_);
    table::TTable table("Table1");
    table.SetOpenOptions(OpenOptions());
    table.SetIndexName(args_.index_name);
    AnsweredDialog open_dialog;
    AnsweredDialog save_dialog;
    open_dialog.Answer(args_.tables[i]);
    save_dialog.Answer(args_.outputs[i]);
    page::GenerateComponents components{table, open_dialog, save_dialog, regional_};
    page::StreamOptions options{.encoding = args_.encoding,
                                .escape = args_.escape,
                                .rows_per_page = args_.rows_per_page,
                                .modern = args_.modern};
    options.threads.most = args_.threads != 0 ? args_.threads : base::ProcessorCores();
    options.threads.cores = &cores_;
    if (args_.images) options.pictures_base = PageBase(args_.outputs[i]);
    if (walk != nullptr) {
      options.wrap = [&](page::TableView& view) { return std::make_unique<BatchView>(view, walk); };
    }
    Outcome& o = outcomes_[i];
    page::GenerateStreamed(
        components, args_.edits,
        [&](const std::string& path) -> std::unique_ptr<page::PageStream> {
          std::unique_ptr<page::PageStream> stream;
          if (path != "-") {
            stream = page::OpenPageFile(path);
          } else if (!parallel) {
            stream = std::make_unique<OutputStream>(out_);
          } else {
            // Pages on standard output must come whole and in order: one made
            // while another is being written waits in a file of its own.
            o.spool.reset(std::tmpfile());
            if (!o.spool) throw base::EFCreateError("Cannot create a temporary file for the page");
            stream = std::make_unique<OutputStream>(o.spool.get(), kSpool);
          }
          return stream;
        },
        options);
    o.messages += Warnings(args_.tables[i], table);
    if (!args_.index_page.empty()) Row(i, table);
  }

  // What the index page tells of table i, whose page was written.
  void Row(std::size_t i, table::TTable& table) {
    IndexRow& row = rows_[i];
    row.ok = true;
    row.records = static_cast<std::size_t>(std::max(0, table.RecordCount()));
    row.fields = static_cast<std::size_t>(table.FieldCount());
    const int code_page = table.TextCodePage().code_page;
    row.code_page = code_page == 0 ? "none" : std::to_string(code_page);
  }

  // The folder's index page, written once every table has been tried.
  void SiteIndex() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      IndexRow& row = rows_[i];
      row.table = args_.relative[i];
      row.page = PageBeside(args_.relative[i]);
      switch (table::TableKindFor(args_.tables[i])) {
        case engine::TableKind::kParadox: row.kind = "Paradox"; break;
        case engine::TableKind::kDbase: row.kind = "dBASE"; break;
        case engine::TableKind::kText: row.kind = "text"; break;
      }
    }
    IndexLook look;
    look.edits = args_.edits;
    look.encoding = args_.encoding;
    look.escape = args_.escape;
    look.modern = args_.modern;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(args_.folder, ec).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    look.caption = folder.filename().string();
    std::string messages;
    const bool ok = Guarded(args_.index_page, messages, [&] {
      if (std::optional<base::Exception> no_folder = MakeFolder(args_.output_folder)) throw *no_folder;
      page::SavePage(ComposeSiteIndex(rows_, look), args_.index_page);
    });
    std::fputs(messages.c_str(), err_);
    std::fflush(err_);
    failed_ |= !ok;
  }

  // What the engine read with care, one line each; the page stands.
  std::string Warnings(const std::string& path, const table::TTable& table) const {
    std::string lines;
    for (const std::string& w : table.Warnings()) {
      lines += Shown(path, err_terminal_) + ": warning: " + ShownCp1251(w, err_terminal_) + "\n";
    }
    return lines;
  }

  // Table i's results, on the reporting thread.
  void Report(std::size_t i) {
    Outcome& o = outcomes_[i];
    if (o.ok || o.spool) {
      o.ok &= Guarded(args_.tables[i], o.messages, [&] {
        if (o.spool) CopyOut(o.spool.get());
        Write(out_, o.out);
        Flush(out_);
      });
    }
    std::fputs(o.messages.c_str(), err_);
    std::fflush(err_);
    failed_ |= !o.ok;
    outcomes_[i] = Outcome();
  }

  void CopyOut(std::FILE* spool) {
    Flush(spool, kSpool);
    if (std::fseek(spool, 0, SEEK_SET) != 0) throw WriteError(kSpool, errno);
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, spool)) > 0) Write(out_, std::string_view(buffer, n));
    if (std::ferror(spool) != 0) throw WriteError(kSpool, errno);
    Flush(out_);
  }

  // The error display's text of whatever `work` throws, after the table's
  // name; false when it threw. The text also goes to `error` when given.
  template <typename F>
  bool Guarded(const std::string& table, std::string& messages, const F& work,
               std::string* error = nullptr) const {
    try {
      work();
      return true;
    } catch (const base::EWriteError& e) {
      // The file and the reason, where the window shows only the message.
      Tell(table, base::ErrorBoxText(e.detail().empty() ? e.message() : e.detail()), e.paths(), messages,
           error);
    } catch (const base::Exception& e) {
      Tell(table, base::ErrorDisplayText(std::current_exception()), e.paths(), messages, error);
    } catch (...) {
      Tell(table, base::ErrorDisplayText(std::current_exception()), {}, messages, error);
    }
    return false;
  }

  // Nothing for no text (EAbort).
  void Tell(const std::string& table, const std::optional<std::string>& text,
            const std::vector<std::string>& paths, std::string& messages, std::string* error) const {
    if (!text) return;
    messages += Shown(table, err_terminal_) + ": " + TerminalMessage(*text, paths, err_terminal_) + "\n";
    if (error != nullptr) *error = *text;
  }

  const RunArgs& args_;
  std::FILE* out_;
  std::FILE* err_;
  bool out_terminal_;  // texts from files go to a terminal shown, not obeyed
  bool err_terminal_;
  std::vector<Outcome> outcomes_;
  std::vector<IndexRow> rows_;  // a folder run's index page, by table
  SharedRegional regional_;
  base::CoreBudget cores_;
  bool failed_ = false;
};

}  // namespace

int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  RunArgs run;
  try {
    run = ResolveArgs(SplitArgs(args), FromTerminalIn);
  } catch (const UsageError& e) {
    std::fprintf(err, "lumtabra-cli: %s\nTry 'lumtabra-cli --help' for more information.\n",
                 Shown(e.what(), IsTerminal(err)).c_str());
    return kExitUsage;
  }
  // A text longer than the stream's buffer meets a full disk in fputs, whose
  // reason the flush after it no longer knows.
  int error = 0;
  const auto put = [&](const std::string& text) {
    if (std::fputs(text.c_str(), out) == EOF) error = errno;
  };
  switch (run.mode) {
    case Mode::kHelp: put(HelpText()); break;
    case Mode::kVersion: put("lumtabra-cli " LUMTABRA_VERSION "\n"); break;
    case Mode::kCompletion: put(BashCompletion()); break;
    case Mode::kInfo: return CliRun(run, out, err).Info();
    case Mode::kPages: return CliRun(run, out, err).Pages();
  }
  return Delivered(kExitOk, out, err, error);
}

}  // namespace cli
