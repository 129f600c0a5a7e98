// An in-memory table for unit tests of the component and the commands: columns,
// indexes, rows and orders are set directly, and any engine failure can be
// planted. Several TTables can share one FakeTables, so a test can change a
// table's content between runs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_error.h"
#include "engine/table_source.h"
#include "table/ttable.h"

namespace testing_support {

struct FakeData {
  std::vector<engine::Column> columns;
  std::vector<engine::IndexDescription> indexes;
  std::vector<std::vector<engine::Value>> rows;
  // The order of each index, as row numbers; an index without one walks the rows as stored.
  std::map<std::size_t, std::vector<std::size_t>> orders;
  std::optional<int64_t> exact_count;
  std::optional<int64_t> plain_count;

  // Planted failures.
  std::optional<engine::EngineError> open_error;
  std::map<std::size_t, engine::EngineError> index_errors;                          // OpenCursor(index) fails
  std::map<std::size_t, engine::EngineError> record_errors;                         // reaching this row fails
  std::map<std::pair<std::size_t, std::size_t>, engine::EngineError> value_errors;  // (row, column)
  // Called as the walk reaches each row, on the thread that reads it; may be
  // called on several at once.
  std::function<void(std::size_t row)> on_reach;
  // Whether a walk can be cut into runs, as the engine's can.
  bool cut = true;

  // Texts of the rows live here, so Values may point into it.
  std::deque<std::string> text_store;
  engine::Value Text(const std::string& text) {
    text_store.push_back(text);
    return engine::Value::Text(text_store.back());
  }

  void AddColumn(const std::string& name, engine::ColumnKind kind, int size = 10) {
    engine::Column c;
    c.name = name;
    c.kind = kind;
    c.size = size;
    columns.push_back(c);
  }
  void AddIndex(const std::string& name, const std::string& fields, std::vector<std::size_t> order = {},
                bool descending = false, bool expression = false) {
    engine::IndexDescription d;
    d.name = name;
    d.fields = fields;
    d.options.descending = descending;
    d.options.expression = expression;
    if (!order.empty()) orders[indexes.size()] = std::move(order);
    indexes.push_back(d);
  }
  // A row of texts, one per column.
  void AddTextRow(const std::vector<std::string>& texts) {
    std::vector<engine::Value> row;
    for (const auto& t : texts) row.push_back(Text(t));
    rows.push_back(std::move(row));
  }
};

// Tables by path; an unknown path fails as the engine does for a missing file.
class FakeTables {
 public:
  std::shared_ptr<FakeData> Add(const std::string& path);
  table::TableOpener Opener();

  // Every (path, kind) the component asked for, in order.
  std::vector<std::pair<std::string, engine::TableKind>> opened;

 private:
  std::map<std::string, std::shared_ptr<FakeData>> tables_;
};

engine::EngineError FakeError(uint16_t status, std::vector<std::string> texts);

// The names table at `path`: NAME, CITY; rows stored (b, x), (a, z), (c, y);
// index BYNAME on NAME (a, b, c) and BYCITY on CITY;NAME (b, c, a).
std::shared_ptr<FakeData> AddNames(FakeTables& tables, const std::string& path);

}  // namespace testing_support
