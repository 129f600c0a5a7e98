#include "cli/cli_run.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "base/cp1251.h"
#include "base/exception.h"
#include "cli/answered_dialog.h"
#include "cli/batch_view.h"
#include "cli/completion.h"
#include "cli/flags.h"
#include "cli/ordered_jobs.h"
#include "cli/progress_line.h"
#include "cli/table_info.h"
#include "cli/terminal_message.h"
#include "cli/terminal_size.h"
#include "cli/terminal_text.h"
#include "cli/utf8_page_stream.h"
#include "page/generate_command.h"
#include "platform/posix/posix_regional_settings.h"

#ifndef LUMTABRA_VERSION
#define LUMTABRA_VERSION "0"
#endif

namespace cli {
namespace {

std::string FromTerminalFn(const std::string& text) { return FromTerminal(text); }

// Two spellings of one path give one key.
std::string SamePathKey(const std::string& path) {
  std::error_code ec;
  const auto key = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : key.string();
}

void Write(std::FILE* stream, std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) throw base::EWriteError();
}

// Standard output as a page's stream: what was written before a failure
// cannot be taken back, but the failure still fails the table.
class OutputStream : public page::PageStream {
 public:
  explicit OutputStream(std::FILE* out) : out_(out) {}
  void Write(std::string_view chunk) override { cli::Write(out_, chunk); }
  void Commit() override {
    if (std::fflush(out_) != 0) throw base::EWriteError();
  }

 private:
  std::FILE* out_;
};

// Regional settings are read once per page, by threads that may run at once;
// the C library's locale queries share their answers' storage, so one at a time.
class SharedRegional : public ports::RegionalSettingsSource {
 public:
  ports::RegionalSettings Read() const override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return locale_.Read();
  }

 private:
  mutable std::mutex mutex_;
  platform::PosixRegionalSettings locale_;
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// What one table leaves for the thread that reports, in the tables' order.
struct Outcome {
  bool ok = false;
  std::string out;       // --info text, for standard output
  File spool{nullptr, std::fclose};  // a page for standard output, made while others were
  std::string messages;  // for standard error
};

class CliRun {
 public:
  CliRun(const RunArgs& args, std::FILE* out, std::FILE* err)
      : args_(args),
        out_(out),
        err_(err),
        out_terminal_(IsTerminal(out)),
        err_terminal_(IsTerminal(err)),
        outcomes_(args.tables.size()) {}

  int Pages() {
    const std::size_t threads = Threads();
    ProgressLine progress(err_, IsTerminal(err_), args_.tables);
    const std::vector<std::string> refusals = Refusals();
    RunInOrder(
        args_.tables.size(), threads,
        [&](std::size_t i) {
          progress.Started(i);
          Outcome& o = outcomes_[i];
          o.ok = Guarded(args_.tables[i], o.messages, [&] {
            if (!refusals[i].empty()) throw base::Exception(refusals[i]);
            OnePage(i, threads > 1, progress.enabled() ? &progress.Walk(i) : nullptr);
          });
          progress.Ended(i);
        },
        [&](std::size_t i) {
          progress.Wipe();
          Report(i);
        },
        [&] { progress.Draw(); });
    progress.Wipe();
    return failed_ ? kExitTableFailed : kExitOk;
  }

  int Info() {
    RunInOrder(
        args_.tables.size(), Threads(),
        [&](std::size_t i) {
          Outcome& o = outcomes_[i];
          const std::string& path = args_.tables[i];
          o.ok = Guarded(path, o.messages, [&] {
            table::TTable table("Table1");
            table.SetTableName(path);
            table.Open();
            o.out = Shown(path, out_terminal_) + "\n" + TableInfo(table, out_terminal_);
            o.messages += Warnings(path, table);
          });
        },
        [&](std::size_t i) { Report(i); }, [] {});
    return failed_ ? kExitTableFailed : kExitOk;
  }

 private:
  std::size_t Threads() const {
    std::size_t n = args_.jobs;
    if (n == 0) n = std::max(1u, std::thread::hardware_concurrency());
    return std::min(n, args_.tables.size());
  }

  // Why a table's page may not be written, decided before any is, in the
  // order of the tables; empty when it may.
  std::vector<std::string> Refusals() const {
    std::vector<std::string> refusals(args_.tables.size());
    std::set<std::string> claimed;
    for (std::size_t i = 0; i < args_.tables.size(); ++i) {
      const std::string& output = args_.outputs[i];
      if (output == "-") continue;
      std::error_code ec;
      // A mistyped output must not cost the table itself.
      if (std::filesystem::equivalent(args_.tables[i], output, ec)) {
        refusals[i] = "The page would replace the table itself: " + base::Utf8ToCp1251(output);
      } else if (!claimed.insert(SamePathKey(output)).second) {
        // Two tables of one name (a.db and a.dbf) must not write one page over
        // the other in the same run.
        refusals[i] = "The page " + base::Utf8ToCp1251(output) + " was already written for an earlier table";
      }
    }
    return refusals;
  }

  void OnePage(std::size_t i, bool parallel, WalkProgress* walk) {
    table::TTable table("Table1");
    AnsweredDialog open_dialog;
    AnsweredDialog save_dialog;
    open_dialog.Answer(args_.tables[i]);
    save_dialog.Answer(args_.outputs[i]);
    page::GenerateComponents components{table, open_dialog, save_dialog, regional_};
    page::TableViewWrapper wrap;
    if (args_.escape || walk != nullptr) {
      wrap = [&](page::TableView& view) { return std::make_unique<BatchView>(view, args_.escape, walk); };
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
            stream = std::make_unique<OutputStream>(o.spool.get());
          }
          if (args_.encoding == PageEncoding::kUtf8) stream = std::make_unique<Utf8PageStream>(std::move(stream));
          return stream;
        },
        std::size_t{1} << 20, wrap);
    o.messages += Warnings(args_.tables[i], table);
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
      });
    }
    std::fputs(o.messages.c_str(), err_);
    std::fflush(err_);
    failed_ |= !o.ok;
    outcomes_[i] = Outcome();
  }

  void CopyOut(std::FILE* spool) {
    if (std::fflush(spool) != 0 || std::fseek(spool, 0, SEEK_SET) != 0) throw base::EWriteError();
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, spool)) > 0) Write(out_, std::string_view(buffer, n));
    if (std::ferror(spool) != 0 || std::fflush(out_) != 0) throw base::EWriteError();
  }

  template <typename F>
  bool Guarded(const std::string& table, std::string& messages, const F& work) const {
    try {
      work();
      return true;
    } catch (const base::EAbort&) {
    } catch (const base::Exception& e) {
      messages += Shown(table, err_terminal_) + ": " + TerminalMessage(e, err_terminal_) + "\n";
    } catch (const std::exception& e) {
      messages += Shown(table, err_terminal_) + ": " + Shown(e.what(), err_terminal_) + "\n";
    }
    return false;
  }

  const RunArgs& args_;
  std::FILE* out_;
  std::FILE* err_;
  bool out_terminal_;  // texts from files go to a terminal shown, not obeyed
  bool err_terminal_;
  std::vector<Outcome> outcomes_;
  SharedRegional regional_;
  bool failed_ = false;
};

}  // namespace

int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  RunArgs run;
  try {
    run = ResolveArgs(SplitArgs(args), FromTerminalFn);
  } catch (const UsageError& e) {
    std::fprintf(err, "lumtabra-cli: %s\nTry 'lumtabra-cli --help' for more information.\n",
                 Shown(e.what(), IsTerminal(err)).c_str());
    return kExitUsage;
  }
  switch (run.mode) {
    case Mode::kHelp: std::fputs(HelpText().c_str(), out); return kExitOk;
    case Mode::kVersion: std::fputs("lumtabra-cli " LUMTABRA_VERSION "\n", out); return kExitOk;
    case Mode::kCompletion: std::fputs(BashCompletion().c_str(), out); return kExitOk;
    case Mode::kInfo: return CliRun(run, out, err).Info();
    case Mode::kPages: return CliRun(run, out, err).Pages();
  }
  return kExitOk;
}

}  // namespace cli
