#include "table/ttable.h"

#include <limits>

#include "engine/engine_error.h"
#include "table/engine_message.h"
#include "table/field_kinds.h"
#include "table/index_choice.h"
#include "table/table_kind.h"

namespace table {
namespace {

const std::vector<engine::IndexDescription> kNoIndexes;

}  // namespace

TTable::TTable(std::string name) : TTable(std::move(name), nullptr) {}

TTable::TTable(std::string name, TableOpener opener) : name_(std::move(name)), opener_(std::move(opener)) {
  if (!opener_) {
    opener_ = [this](const std::string& path, const std::string& kind) { return engine_.OpenTable(path, kind); };
  }
}

TTable::~TTable() = default;

void TTable::SetTableName(const std::string& path) {
  if (path == table_name_) return;
  if (Active()) throw EDatabaseError(name_ + ": Cannot perform this operation on an open dataset");
  table_name_ = path;
}

void TTable::Open() {
  if (Active()) return;
  if (!engine_.started()) engine_.Start();
  if (table_name_.empty()) throw EDatabaseError(name_ + ": Missing TableName property");
  // Whatever fails below leaves the table closed as before, with its name and
  // sort field list untouched.
  try {
    // The path goes to the engine whole: cutting it could name another file.
    source_ = opener_(table_name_, TableKindFor(table_name_));
    if (!index_field_names_.empty()) index_ = ChooseIndexOrFail(index_field_names_);
    BuildFields();
    cursor_ = CursorOnFirst(index_, eof_);
    fresh_ = true;
  } catch (const engine::EngineError& e) {
    Release();
    throw ToDBEngineError(e);
  } catch (...) {
    Release();
    throw;
  }
}

void TTable::Close() {
  Release();
  index_field_names_.clear();
}

void TTable::Release() {
  cursor_.reset();
  source_.reset();
  fields_.clear();
  index_.reset();
  eof_ = true;
  fresh_ = false;
}

void TTable::BuildFields() {
  std::vector<std::string> taken;
  const auto& columns = source_->columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const auto field_class = FieldClassOf(columns[i]);
    if (!field_class) continue;
    // A BCD field's size is its number of decimals.
    const int size = *field_class == FieldClass::TBCDField ? columns[i].scale : columns[i].size;
    TField field(UniqueFieldName(columns[i].name, taken), *field_class, columns[i].subtype, size);
    field.table_ = this;
    field.column_ = i;
    fields_.push_back(std::move(field));
  }
}

std::size_t TTable::ChooseIndexOrFail(const std::string& list) const {
  const auto index = ChooseIndex(source_->indexes(), list);
  if (!index) throw EDatabaseError(name_ + ": No index for fields '" + list + "'");
  return *index;
}

std::unique_ptr<engine::Cursor> TTable::CursorOnFirst(std::optional<std::size_t> index, bool& eof) {
  auto cursor = source_->OpenCursor(index);
  eof = !cursor->Next();
  return cursor;
}

void TTable::FailClosed() const {
  throw EDatabaseError(name_ + ": Cannot perform this operation on a closed dataset");
}

void TTable::SetIndexFieldNames(const std::string& list) {
  if (list == index_field_names_) return;
  if (!Active()) {
    index_field_names_ = list;
    return;
  }
  // Nothing changes until the new order is in hand.
  std::optional<std::size_t> index;
  if (!list.empty()) index = ChooseIndexOrFail(list);
  bool eof = true;
  std::unique_ptr<engine::Cursor> cursor;
  try {
    cursor = CursorOnFirst(index, eof);
  } catch (const engine::EngineError& e) {
    throw ToDBEngineError(e);
  }
  cursor_ = std::move(cursor);
  eof_ = eof;
  fresh_ = true;
  index_ = index;
  index_field_names_ = list;
}

TField& TTable::Fields(int index) {
  if (index < 0 || index >= FieldCount()) {
    throw EDatabaseError(name_ + ": List index out of bounds (" + std::to_string(index) + ")");
  }
  return fields_[static_cast<std::size_t>(index)];
}

const std::vector<engine::IndexDescription>& TTable::IndexDefs() const {
  return source_ ? source_->indexes() : kNoIndexes;
}

void TTable::First() {
  if (!Active()) FailClosed();
  // Fetched afresh, so a walk always starts from what the engine holds now.
  try {
    bool eof = true;
    auto cursor = CursorOnFirst(index_, eof);
    cursor_ = std::move(cursor);
    eof_ = eof;
    fresh_ = true;
  } catch (const engine::EngineError& e) {
    throw ToDBEngineError(e);
  }
}

void TTable::Next() {
  if (!Active()) FailClosed();
  if (eof_) return;
  fresh_ = false;
  try {
    eof_ = !cursor_->Next();
  } catch (const engine::EngineError& e) {
    throw ToDBEngineError(e);
  }
}

int32_t TTable::RecordCount() {
  if (!Active()) FailClosed();
  std::optional<int64_t> count;
  try {
    count = source_->exact_count();
    if (!count) count = source_->plain_count();
  } catch (const engine::EngineError& e) {
    throw ToDBEngineError(e);
  }
  if (!count) return -1;
  if (*count > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(*count);
}

std::optional<int64_t> TTable::HeaderRecordCount() {
  if (!Active()) FailClosed();
  try {
    return source_->plain_count();
  } catch (const engine::EngineError& e) {
    throw ToDBEngineError(e);
  }
}

Value TField::value() const {
  if (table_ == nullptr || !table_->Active()) {
    throw EDatabaseError((table_ ? table_->Name() : std::string("Table1")) +
                         ": Cannot perform this operation on a closed dataset");
  }
  // After the last record there is no current one: nothing to show.
  if (table_->eof_) return Value::Null();
  try {
    return table_->cursor_->Get(column_);
  } catch (const engine::EngineError& e) {
    throw ToDBEngineError(e);
  }
}

}  // namespace table
