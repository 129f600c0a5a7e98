#include "page/generate_command.h"

#include <new>
#include <optional>

#include "base/cp1251.h"
#include "base/exception.h"
#include "page/display_html.h"
#include "page/generate_split_pages.h"
#include "page/generate_table_view.h"
#include "platform/page_file/page_file.h"

namespace page {

PageSettings SettingsFromEdits(const EditTexts& edits) {
  PageSettings settings;
  for (const Setting& s : kSettings) {
    if (s.member != nullptr) settings.*s.member = edits[s.edit];
  }
  return settings;
}

namespace {

// Stops the composer when the save dialog is cancelled part way.
struct SaveCancelled {};

class PageFileStream : public PageStream {
 public:
  explicit PageFileStream(const std::string& path) : file_(path) {}
  void Write(std::string_view chunk) override { file_.Write(chunk); }
  void Commit() override { file_.Commit(); }

 private:
  platform::PageFile file_;
};

// The steps before composing, shared by both roads. Returns the regional
// settings read for this page.
ports::RegionalSettings PrepareTable(GenerateComponents& c, const EditTexts& edits) {
  c.Table1.Close();
  // A cancelled dialog keeps the table chosen last, which is then read again.
  if (c.OpenDialog1.Execute()) c.Table1.SetTableName(c.OpenDialog1.FileName);
  // The table opens in its default order; only this run's list orders it.
  c.Table1.Open();
  c.Table1.SetIndexFieldNames(edits[kSortEdit]);
  // Read once per page, so the whole page shows the settings of this moment.
  return c.Regional.Read();
}

// The page must never take the place of the table it is made from, nor of
// any of its memo, index or blob files.
void RefuseTableFiles(const GenerateComponents& c, const std::string& path) {
  platform::RefuseTableFiles(path, c.Table1.TableFiles());
}

// A page too large to hold fails like any other error, with a message the
// error display shows; by the time it is made, the page's memory is free.
template <typename Work>
void FailOutOfMemory(const Work& work) {
  try {
    work();
  } catch (const std::bad_alloc&) {
    throw base::Exception("Out of memory");
  }
}

}  // namespace

std::unique_ptr<PageStream> OpenPageFile(const std::string& path) {
  return std::make_unique<PageFileStream>(path);
}

namespace {

// The page's workers lent to the table for the orders it builds meanwhile.
class LentThreads {
 public:
  LentThreads(table::TTable& table, base::WorkerPool& workers) : table_(table) {
    if (workers.most() == 0) return;
    table_.LendThreads([&workers](std::size_t count, const std::function<void(std::size_t)>& task) {
      workers.Grow(count > 1 ? count - 1 : 0);
      workers.ParallelFor(count, task);
    });
  }
  ~LentThreads() { table_.LendThreads({}); }
  LentThreads(const LentThreads&) = delete;
  LentThreads& operator=(const LentThreads&) = delete;

 private:
  table::TTable& table_;
};

ComposeOptions InRuns(const PageThreads& threads, RecordRuns& runs, base::WorkerPool& workers) {
  ComposeOptions options;
  if (threads.most > 1) {
    options.runs = &runs;
    options.workers = &workers;
  }
  options.shape = threads.shape;
  return options;
}

void HeldPage(GenerateComponents& c, const EditTexts& edits, const PageSaver& save,
              const PageThreads& threads) {
  base::WorkerPool workers(threads.cores, threads.most > 1 ? threads.most - 1 : 0);
  const LentThreads lent(c.Table1, workers);
  const ports::RegionalSettings regional = PrepareTable(c, edits);
  const PageSettings settings = SettingsFromEdits(edits);
  OpenTableView view(c.Table1, regional);
  OpenTableRuns runs(view);
  const PageLines lines = ComposePage(settings, view, InRuns(threads, runs, workers));
  if (!c.SaveDialog1.Execute()) return;
  RefuseTableFiles(c, c.SaveDialog1.FileName);
  save(lines, c.SaveDialog1.FileName);
}

// The HTML5 page's caption is the table's file name without its extension;
// numbers, money, dates and times are aligned on the right.
ModernStyle ModernStyleOf(table::TTable& table, PageEncoding encoding) {
  using table::FieldClass;
  ModernStyle style;
  const std::string& path = table.TableName();
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  display::AppendEscaped(encoding == PageEncoding::kUtf8 ? name : base::Utf8ToCp1251(name), style.caption);
  for (int i = 0; i < table.FieldCount(); ++i) {
    switch (table.Fields(i).field_class()) {
      case FieldClass::TSmallintField:
      case FieldClass::TWordField:
      case FieldClass::TIntegerField:
      case FieldClass::TAutoIncField:
      case FieldClass::TLargeintField:
      case FieldClass::TFloatField:
      case FieldClass::TCurrencyField:
      case FieldClass::TBCDField:
      case FieldClass::TDateField:
      case FieldClass::TTimeField:
      case FieldClass::TDateTimeField: style.right_aligned.push_back(true); break;
      default: style.right_aligned.push_back(false);
    }
  }
  return style;
}

// The walk's record count as far as the table can tell it before the walk.
std::optional<std::size_t> ExpectedRecords(table::TTable& table) {
  try {
    const int32_t count = table.RecordCount();
    if (count >= 0) return static_cast<std::size_t>(count);
  } catch (const base::Exception&) {
  }
  return std::nullopt;
}

void StreamedPage(GenerateComponents& c, const EditTexts& edits, const PageStreamOpener& open,
                  const StreamOptions& options) {
  base::WorkerPool workers(options.threads.cores, options.threads.most > 1 ? options.threads.most - 1 : 0);
  const LentThreads lent(c.Table1, workers);
  const ports::RegionalSettings regional = PrepareTable(c, edits);
  const PageSettings settings = SettingsFromEdits(edits);
  OpenTableView table_view(c.Table1, regional, options.escape);
  std::optional<PictureFiles> pictures;
  if (!options.pictures_base.empty()) {
    std::vector<std::string> names;
    bool any = false;
    for (int i = 0; i < c.Table1.FieldCount(); ++i) {
      names.push_back(c.Table1.Fields(i).FieldName());
      any |= PictureFiles::MayHoldPicture(c.Table1.Fields(i));
    }
    pictures.emplace(options.pictures_base, names);
    // Made once, before any cell: a table without picture fields makes none.
    if (any) pictures->MakeFolder();
    table_view.SetPictures(&*pictures);
  }
  const ModernStyle modern = options.modern ? ModernStyleOf(c.Table1, options.encoding) : ModernStyle();
  const ModernStyle* style = options.modern ? &modern : nullptr;
  std::optional<SplitPlan> split;
  if (options.rows_per_page > 0) {
    split.emplace();
    split->rows_per_page = options.rows_per_page;
    split->expected_records = ExpectedRecords(c.Table1);
    split->frame = ComposeFrame(settings, table_view.FieldNames(), options.encoding, style);
    split->modern = options.modern;
    // Every page, not only the first, must keep clear of the table's files.
    split->open = [&](const std::string& path) {
      RefuseTableFiles(c, path);
      return open(path);
    };
  }
  const std::unique_ptr<TableView> wrapped = options.wrap ? options.wrap(table_view) : nullptr;
  TableView& view = wrapped ? *wrapped : table_view;
  OpenTableRuns table_runs(table_view);
  WrappedRuns wrapped_runs(table_runs, options.wrap);
  RecordRuns& runs = options.wrap ? static_cast<RecordRuns&>(wrapped_runs) : table_runs;
  ComposeOptions compose = InRuns(options.threads, runs, workers);
  compose.encoding = options.encoding;
  compose.modern = style;
  std::unique_ptr<PageStream> stream;
  PageLines lines(
      [&](std::string_view chunk) {
        if (!stream) {
          if (!c.SaveDialog1.Execute()) throw SaveCancelled{};
          RefuseTableFiles(c, c.SaveDialog1.FileName);
          if (split) {
            split->first_path = c.SaveDialog1.FileName;
            stream = SplitPages(std::move(*split));
          } else {
            stream = open(c.SaveDialog1.FileName);
          }
        }
        stream->Write(chunk);
      },
      options.chunk_size);
  try {
    ComposePage(settings, view, lines, compose);
  } catch (const SaveCancelled&) {
    return;
  }
  // Destroyed on any error above, the stream leaves the former page.
  if (stream) stream->Commit();
}

}  // namespace

void GenerateWith(GenerateComponents& c, const EditTexts& edits, const PageSaver& save,
                  const PageThreads& threads) {
  FailOutOfMemory([&] { HeldPage(c, edits, save, threads); });
}

void GenerateStreamed(GenerateComponents& c, const EditTexts& edits, const PageStreamOpener& open,
                      const StreamOptions& options) {
  FailOutOfMemory([&] { StreamedPage(c, edits, open, options); });
}

void Button1Click(GenerateComponents& components, const EditTexts& edits) {
  GenerateWith(components, edits,
               [](const PageLines& lines, const std::string& path) { SavePage(lines, path); },
               {.most = base::ProcessorCores()});
}

}  // namespace page
