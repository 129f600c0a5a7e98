#include "engine/paradox/px_cursor.h"

#include "engine/paradox/px_blocks.h"
#include "engine/paradox/px_errors.h"

namespace engine::paradox {

Value ReadColumn(const TableData& table, uint32_t record, std::size_t column, std::string& buffer) {
  if (column >= table.columns.size()) return Value::Null();
  const FieldSpec& field = table.header.fields[column];
  // The chain walk keeps every counted record inside the file.
  const auto raw = table.file.Span(std::size_t{record} + field.offset, field.length);
  return DecodeField(field, table.columns[column].kind, raw, table.context(), buffer);
}

ChainCursor::ChainCursor(std::shared_ptr<const TableData> table)
    : table_(std::move(table)),
      records_(table_->chain, table_->source.get(), table_->header),
      buffers_(table_->columns.size()) {}

bool ChainCursor::Next() {
  // The values read from the record before were read after this was asked
  // last; the walk's end asks once more.
  table_->CheckUnchanged();
  on_record_ = records_.Next();
  // The records before the damage have been delivered; now report it.
  if (!on_record_ && table_->chain.broken) throw CorruptBody(table_->path, FileRole::kTable);
  return on_record_;
}

Value ChainCursor::Get(std::size_t column) {
  if (!on_record_ || column >= buffers_.size()) return Value::Null();
  return ReadColumn(*table_, records_.offset(), column, buffers_[column]);
}

OrderCursor::OrderCursor(std::shared_ptr<const TableData> table, std::vector<uint32_t> records)
    : table_(std::move(table)),
      records_(std::move(records)),
      buffers_(table_->columns.size()),
      reads_(table_->source.get(), records_, table_->header.header_size, table_->header.record_size) {}

bool OrderCursor::Next() {
  table_->CheckUnchanged();
  if (next_ >= records_.size()) {
    next_ = records_.size() + 1;
    return false;
  }
  // The order's values are the records' file offsets.
  reads_.Before(next_, [](uint32_t offset) { return offset; });
  record_ = records_[next_++];
  return true;
}

Value OrderCursor::Get(std::size_t column) {
  if (next_ == 0 || next_ > records_.size() || column >= buffers_.size()) return Value::Null();
  return ReadColumn(*table_, record_, column, buffers_[column]);
}

}  // namespace engine::paradox
