#include "cli/cli_run.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string_view>

#include "base/cp1251.h"
#include "base/error_text.h"
#include "base/exception.h"
#include "cli/answered_dialog.h"
#include "cli/flags.h"
#include "cli/table_info.h"
#include "cli/terminal_text.h"
#include "page/generate_command.h"
#include "platform/posix/posix_regional_settings.h"

#ifndef LUMTABRA_VERSION
#define LUMTABRA_VERSION "0"
#endif

namespace cli {
namespace {

std::string FromTerminalFn(const std::string& text) { return FromTerminal(text); }

// The error box's text, as the terminal shows it: its line breaks become the
// terminal's own.
std::string TerminalMessage(const std::string& message) {
  std::string text = ToTerminal(base::ErrorBoxText(message));
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// Two spellings of one path give one key.
std::string SamePathKey(const std::string& path) {
  std::error_code ec;
  const auto key = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : key.string();
}

void Write(std::FILE* stream, const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) throw base::EWriteError();
}

// Standard output as a page's stream: what was written before a failure
// cannot be taken back, but the failure still fails the table.
class OutputStream : public page::PageStream {
 public:
  explicit OutputStream(std::FILE* out) : out_(out) {}
  void Write(std::string_view chunk) override {
    if (std::fwrite(chunk.data(), 1, chunk.size(), out_) != chunk.size()) throw base::EWriteError();
  }
  void Commit() override {
    if (std::fflush(out_) != 0) throw base::EWriteError();
  }

 private:
  std::FILE* out_;
};

class CliRun {
 public:
  CliRun(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  int Pages(const RunArgs& args) {
    bool failed = false;
    for (std::size_t i = 0; i < args.tables.size(); ++i) {
      failed |= !OnePage(args.tables[i], args.outputs[i], args.edits);
    }
    return failed ? kExitTableFailed : kExitOk;
  }

  int Info(const RunArgs& args) {
    bool failed = false;
    for (const auto& path : args.tables) {
      failed |= !Guarded(path, [&] {
        table_.Close();
        table_.SetTableName(path);
        table_.Open();
        Write(out_, path + "\n" + ToTerminal(TableInfo(table_)));
      });
    }
    return failed ? kExitTableFailed : kExitOk;
  }

 private:
  bool OnePage(const std::string& table, const std::string& output, const page::EditTexts& edits) {
    return Guarded(table, [&] {
      // Two tables of one name (a.db and a.dbf) must not write one page over
      // the other in the same run.
      if (output != "-") {
        std::error_code ec;
        // A mistyped output must not cost the table itself.
        if (std::filesystem::equivalent(table, output, ec)) {
          throw base::Exception("The page would replace the table itself: " + base::Utf8ToCp1251(output));
        }
        if (!written_.insert(SamePathKey(output)).second) {
          throw base::Exception("The page " + base::Utf8ToCp1251(output) + " was already written for an earlier table");
        }
      }
      open_dialog_.Answer(table);
      save_dialog_.Answer(output);
      page::GenerateComponents components{table_, open_dialog_, save_dialog_, regional_};
      page::GenerateStreamed(components, edits, [this](const std::string& path) -> std::unique_ptr<page::PageStream> {
        if (path == "-") return std::make_unique<OutputStream>(out_);
        return page::OpenPageFile(path);
      });
    });
  }

  template <typename F>
  bool Guarded(const std::string& table, const F& work) {
    try {
      work();
      return true;
    } catch (const base::EAbort&) {
    } catch (const base::Exception& e) {
      std::fprintf(err_, "%s: %s\n", table.c_str(), TerminalMessage(e.message()).c_str());
    } catch (const std::exception& e) {
      std::fprintf(err_, "%s: %s\n", table.c_str(), e.what());
    }
    return false;
  }

  std::FILE* out_;
  std::FILE* err_;
  table::TTable table_{"Table1"};
  AnsweredDialog open_dialog_;
  AnsweredDialog save_dialog_;
  platform::PosixRegionalSettings regional_;
  std::set<std::string> written_;
};

}  // namespace

int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  RunArgs run;
  try {
    run = ResolveArgs(SplitArgs(args), FromTerminalFn);
  } catch (const UsageError& e) {
    std::fprintf(err, "lumtabra-cli: %s\nTry 'lumtabra-cli --help' for more information.\n", e.what());
    return kExitUsage;
  }
  switch (run.mode) {
    case Mode::kHelp: std::fputs(HelpText().c_str(), out); return kExitOk;
    case Mode::kVersion: std::fputs("lumtabra-cli " LUMTABRA_VERSION "\n", out); return kExitOk;
    case Mode::kInfo: return CliRun(out, err).Info(run);
    case Mode::kPages: return CliRun(out, err).Pages(run);
  }
  return kExitOk;
}

}  // namespace cli
