/*
 * Serves rows, orders and planted failures held in memory through the engine's source and cursor
 * interfaces. The opener looks a path up and wraps its shared data in a source, and the source
 * opens cursors that walk a list of row numbers. Source and cursors read the data at the time of
 * the call, so a change made by a test reaches tables that are already open. The walking order is
 * different: it is copied when a cursor is opened, then shared with the runs cut from it.
 */
#include "tests/support/fake_table.h"

#include <algorithm>
#include <numeric>

namespace testing_support {
namespace {

// Over places [begin, end) of `order`; cut into runs like the engine's cursors.
class FakeCursor : public engine::Cursor {
 public:
  FakeCursor(std::shared_ptr<FakeData> data, std::shared_ptr<const std::vector<std::size_t>> order,
             std::size_t begin, std::size_t end)
      : data_(std::move(data)), order_(std::move(order)), next_(begin), end_(end) {}

  bool Next() override {
    if (next_ >= end_) {
      position_ = end_;
      return false;
    }
    // The place moves on before the hook and the planted error, so a row that throws is used up
    // and a further call goes to the row after it.
    position_ = next_++;
    const std::size_t row = (*order_)[position_];
    // The hook comes before the error lookup, so it also sees the rows that are about to fail.
    if (data_->on_reach) data_->on_reach(row);
    const auto error = data_->record_errors.find(row);
    if (error != data_->record_errors.end()) throw error->second;
    return true;
  }

  engine::Value Get(std::size_t column) override {
    const std::size_t row = order_->at(position_);
    const auto error = data_->value_errors.find({row, column});
    if (error != data_->value_errors.end()) throw error->second;
    return data_->rows.at(row).at(column);
  }

  // Counts the places of the whole order, even when asked of a run; 0 says that the walk cannot be
  // cut.
  std::size_t Positions() const override { return data_->cut ? order_->size() : 0; }
  // Both bounds are places in the whole order, not offsets into this cursor's own part.
  std::unique_ptr<engine::Cursor> Run(std::size_t begin, std::size_t end) const override {
    return std::make_unique<FakeCursor>(data_, order_, begin, std::min(end, order_->size()));
  }
  // The place the next call will read: after the row at place 4 it gives 5.
  std::size_t Position() const override { return next_; }

 private:
  std::shared_ptr<FakeData> data_;
  std::shared_ptr<const std::vector<std::size_t>> order_;
  std::size_t next_;
  std::size_t end_;
  // Out of range until the first step, so that a read before it makes at() throw.
  std::size_t position_ = static_cast<std::size_t>(-1);
};

class FakeSource : public engine::TableSource {
 public:
  explicit FakeSource(std::shared_ptr<FakeData> data) : data_(std::move(data)) {}

  const std::vector<engine::Column>& columns() const override { return data_->columns; }
  const std::vector<engine::IndexDescription>& indexes() const override { return data_->indexes; }

  std::unique_ptr<engine::Cursor> OpenCursor(std::optional<std::size_t> index) override {
    std::vector<std::size_t> order(data_->rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (index) {
      const auto error = data_->index_errors.find(*index);
      if (error != data_->index_errors.end()) throw error->second;
      const auto it = data_->orders.find(*index);
      if (it != data_->orders.end()) order = it->second;
    }
    const std::size_t size = order.size();
    return std::make_unique<FakeCursor>(
        data_, std::make_shared<const std::vector<std::size_t>>(std::move(order)), 0, size);
  }

  std::optional<int64_t> exact_count() override { return data_->exact_count; }
  std::optional<int64_t> plain_count() override { return data_->plain_count; }

 private:
  std::shared_ptr<FakeData> data_;
};

}  // namespace

std::shared_ptr<FakeData> FakeTables::Add(const std::string& path) {
  auto data = std::make_shared<FakeData>();
  // A second Add for a path replaces its data, while sources opened earlier keep the old.
  tables_[path] = data;
  return data;
}

table::TableOpener FakeTables::Opener() {
  // Holds a plain pointer to this object, which must outlive the opener. Attempts are noted before
  // the lookup, so failed ones are listed too.
  return [this](const std::string& path, engine::TableKind kind) -> engine::OpenedTable {
    opened.emplace_back(path, kind);
    const auto it = tables_.find(path);
    if (it == tables_.end()) {
      throw FakeError(engine::status::kNoSuchTable, {"Table does not exist.", "Table: " + path});
    }
    if (it->second->open_error) throw *it->second->open_error;
    // A table of no files on disk: only its own name is its.
    return {std::make_unique<FakeSource>(it->second), {path}};
  };
}

engine::EngineError FakeError(uint16_t status, std::vector<std::string> texts) {
  return engine::EngineError(status, std::move(texts));
}

std::shared_ptr<FakeData> AddNames(FakeTables& tables, const std::string& path) {
  auto d = tables.Add(path);
  d->AddColumn("NAME", engine::ColumnKind::kText);
  d->AddColumn("CITY", engine::ColumnKind::kText);
  d->AddTextRow({"b", "x"});
  d->AddTextRow({"a", "z"});
  d->AddTextRow({"c", "y"});
  // Nothing is sorted here: the orders are written by hand and must change along with the rows.
  d->AddIndex("BYNAME", "NAME", {1, 0, 2});
  d->AddIndex("BYCITY", "CITY;NAME", {0, 2, 1});
  return d;
}

}  // namespace testing_support
