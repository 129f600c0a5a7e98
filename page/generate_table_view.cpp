#include "page/generate_table_view.h"

#include <algorithm>

#include "page/display_html.h"
#include "page/display_text.h"

namespace page {
namespace {

// A cell of a field that may hold a picture: its <img> once the picture's file
// is written (named by the place of the record in the walk, which one walk and
// its runs on several threads give alike), else the field's display text.
void AppendPictureCell(const PictureFiles& pictures, std::size_t field, std::size_t position,
                       const table::TField& f, const table::Value& value, const DisplaySettings& settings,
                       std::string& out) {
  if (value.type == table::ValueType::kData && !value.text.empty()) {
    const std::string img = pictures.Write(field, position, value.text);
    if (!img.empty()) {
      out += img;
      return;
    }
  }
  AppendDisplayText(f, value, settings, out);
}

// One run's records, shown by the page's rules.
class RunView : public TableView {
 public:
  RunView(table::RecordRun run, const std::vector<const table::TField*>& fields,
          const DisplaySettings& settings, const PictureFiles* pictures,
          const std::vector<bool>& may_hold_picture)
      : run_(std::move(run)),
        fields_(fields),
        settings_(settings),
        pictures_(pictures),
        may_hold_picture_(may_hold_picture) {}

  std::vector<std::string> FieldNames() override { return {}; }
  bool NextRecord() override { return run_.Next(); }
  void AppendText(std::size_t field, std::string& out) override {
    const table::TField& f = *fields_[field];
    if (field < may_hold_picture_.size() && may_hold_picture_[field]) {
      AppendPictureCell(*pictures_, field, run_.Position(), f, run_.value(f), settings_, out);
      return;
    }
    AppendFieldText(
        f, [&] { return run_.value(f); }, settings_, out);
  }
  std::size_t Position() const override { return run_.Position(); }

 private:
  table::RecordRun run_;
  const std::vector<const table::TField*>& fields_;
  const DisplaySettings& settings_;
  const PictureFiles* pictures_;
  const std::vector<bool>& may_hold_picture_;
};

// A wrapped view that holds the view it wraps.
class Holding : public TableView {
 public:
  Holding(std::unique_ptr<TableView> inner, const WrappedRuns::Wrap& wrap)
      : inner_(std::move(inner)), outer_(wrap(*inner_)) {}

  std::vector<std::string> FieldNames() override { return outer_->FieldNames(); }
  bool NextRecord() override { return outer_->NextRecord(); }
  void AppendText(std::size_t field, std::string& out) override { outer_->AppendText(field, out); }
  std::optional<std::size_t> RecordCountHint() override { return outer_->RecordCountHint(); }
  std::size_t Position() const override { return outer_->Position(); }

 private:
  std::unique_ptr<TableView> inner_;
  std::unique_ptr<TableView> outer_;
};

}  // namespace

std::vector<std::string> OpenTableView::FieldNames() {
  std::vector<std::string> names;
  fields_.clear();
  may_hold_picture_.clear();
  for (int i = 0; i < table_.FieldCount(); ++i) {
    fields_.push_back(&table_.Fields(i));
    names.push_back(fields_.back()->FieldName());
    if (settings_.escape()) display::EscapeFrom(names.back(), 0);
    may_hold_picture_.push_back(pictures_ != nullptr && PictureFiles::MayHoldPicture(*fields_.back()));
  }
  return names;
}

bool OpenTableView::NextRecord() {
  if (!started_) {
    started_ = true;
    // The command has just opened and ordered the table: fetching its order
    // once more would give the same records at the cost of a second sort.
    if (!table_.AtFetchedFirst()) table_.First();
  } else {
    table_.Next();
  }
  ++rows_;
  return !table_.Eof();
}

void OpenTableView::AppendText(std::size_t field, std::string& out) {
  const table::TField& f = field < fields_.size() ? *fields_[field] : table_.Fields(static_cast<int>(field));
  if (field < may_hold_picture_.size() && may_hold_picture_[field]) {
    // A walk that cannot be cut into runs has no places: its records count.
    const std::size_t position = table_.Positions() > 0 ? table_.Position() : rows_;
    AppendPictureCell(*pictures_, field, position, f, f.value(), settings_, out);
    return;
  }
  AppendFieldText(f, settings_, out);
}

std::optional<std::size_t> OpenTableView::RecordCountHint() {
  // The header's count reads no record, where an exact count may read them all
  // and make the whole table resident before the walk. A count the engine
  // cannot give is no reason to fail a page: the walk meets any real fault.
  try {
    const std::optional<int64_t> count = table_.HeaderRecordCount();
    if (count && *count >= 0) return static_cast<std::size_t>(*count);
  } catch (const base::Exception&) {
  }
  return std::nullopt;
}

std::size_t OpenTableRuns::Start() {
  // Where one walk would fetch its first record, and with its errors; the
  // runs then read from the first record on.
  if (!view_.started_) {
    view_.started_ = true;
    if (!view_.table_.AtFetchedFirst()) view_.table_.First();
    // A view that goes on walking alone starts on the record fetched.
    view_.started_ = false;
  }
  return view_.table_.Positions();
}

std::size_t OpenTableRuns::BytesPerPlace() const {
  // A row's lines, and each cell's about as long as its field's stored size.
  std::size_t bytes = 13;
  for (const table::TField* f : view_.fields_) bytes += 11 + static_cast<std::size_t>(std::max(f->Size(), 6));
  return bytes;
}

std::unique_ptr<TableView> OpenTableRuns::Open(std::size_t begin, std::size_t end) const {
  return std::make_unique<RunView>(view_.table_.Run(begin, end), view_.fields_, view_.settings_,
                                   view_.pictures_, view_.may_hold_picture_);
}

void OpenTableRuns::Ended(const std::exception_ptr& error) {
  if (!error) {
    view_.table_.EndWalk(std::nullopt);
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const table::EDBEngineError& e) {
    view_.table_.EndWalk(e);
  } catch (...) {
    view_.table_.EndWalk(std::nullopt);
  }
}

std::unique_ptr<TableView> WrappedRuns::Open(std::size_t begin, std::size_t end) const {
  return std::make_unique<Holding>(inner_.Open(begin, end), wrap_);
}

}  // namespace page
