// The table view over the open table: the field names, then each record's
// display texts, read forward once while the page is composed; and the same
// records as runs of places, read on several threads at once.
#pragma once

#include <memory>
#include <vector>

#include "page/display_settings.h"
#include "page/generate_picture_files.h"
#include "page/page_composer.h"
#include "platform/ports/regional_settings.h"
#include "table/ttable.h"

namespace page {

class OpenTableView : public TableView {
 public:
  // `escape`: the field names and cells are escaped (display_html.h).
  OpenTableView(table::TTable& table, const ports::RegionalSettings& regional, bool escape = false)
      : table_(table), settings_(regional, escape) {}

  std::vector<std::string> FieldNames() override;
  bool NextRecord() override;
  // A BCD value the engine cannot deliver shows as an overflow and the walk
  // goes on; any other read error passes through.
  void AppendText(std::size_t field, std::string& out) override;
  // The record count of the table's header.
  std::optional<std::size_t> RecordCountHint() override;
  // Picture cells are written to `pictures` and show as an <img>; null for
  // none. Set before FieldNames, which finds the fields that may hold one.
  void SetPictures(const PictureFiles* pictures) { pictures_ = pictures; }

 private:
  friend class OpenTableRuns;

  table::TTable& table_;
  // Prepared once for the page's many cells.
  DisplaySettings settings_;
  // The fields by position, taken once: a cell must not look them up again.
  std::vector<const table::TField*> fields_;
  bool started_ = false;
  const PictureFiles* pictures_ = nullptr;
  std::vector<bool> may_hold_picture_;  // per field, with pictures
  std::size_t rows_ = 0;                // records walked, the current one included
};

// The records of an OpenTableView as runs: each run reads its own records of
// the table, with the view's fields and display settings, which the runs
// share and only read.
class OpenTableRuns : public RecordRuns {
 public:
  explicit OpenTableRuns(OpenTableView& view) : view_(view) {}

  // The view's first fetch, then the places of the table's walk.
  std::size_t Start() override;
  std::size_t BytesPerPlace() const override;
  std::unique_ptr<TableView> Open(std::size_t begin, std::size_t end) const override;
  void Passed(std::size_t position) override { view_.table_.ReleaseBefore(position); }
  // Leaves the table as one walk would have: after its last record, or on
  // the record that could not be read.
  void Ended(const std::exception_ptr& error) override;

 private:
  OpenTableView& view_;
};

// Runs whose views are each wrapped, as the page's whole view is.
class WrappedRuns : public RecordRuns {
 public:
  using Wrap = std::function<std::unique_ptr<TableView>(TableView& view)>;
  WrappedRuns(RecordRuns& inner, Wrap wrap) : inner_(inner), wrap_(std::move(wrap)) {}

  std::size_t Start() override { return inner_.Start(); }
  std::size_t BytesPerPlace() const override { return inner_.BytesPerPlace(); }
  std::unique_ptr<TableView> Open(std::size_t begin, std::size_t end) const override;
  void Passed(std::size_t position) override { inner_.Passed(position); }
  void Ended(const std::exception_ptr& error) override { inner_.Ended(error); }

 private:
  RecordRuns& inner_;
  Wrap wrap_;
};

}  // namespace page
