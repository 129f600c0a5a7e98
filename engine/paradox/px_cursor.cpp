#include "engine/paradox/px_cursor.h"

#include "engine/paradox/px_blocks.h"
#include "engine/paradox/px_errors.h"

namespace engine::paradox {

Value ReadColumn(const TableData& table, std::span<const unsigned char> record, std::size_t column,
                 std::string& buffer) {
  if (column >= table.columns.size()) return Value::Null();
  const FieldSpec& field = table.header.fields[column];
  // The header's check keeps every field inside the record.
  const auto raw = record.subspan(field.offset, field.length);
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
  record_ = {};
  if (!records_.Next()) {
    // The records before the damage have been delivered; now report it.
    if (table_->chain.broken) throw CorruptBody(table_->path, FileRole::kTable);
    return false;
  }
  // The chain walk keeps every counted record inside the file.
  record_ = table_->Record(records_.offset(), plain_);
  return true;
}

Value ChainCursor::Get(std::size_t column) {
  if (record_.empty() || column >= buffers_.size()) return Value::Null();
  return ReadColumn(*table_, record_, column, buffers_[column]);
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
  record_ = table_->Record(records_[next_++], plain_);
  return true;
}

Value OrderCursor::Get(std::size_t column) {
  if (next_ == 0 || next_ > records_.size() || column >= buffers_.size()) return Value::Null();
  return ReadColumn(*table_, record_, column, buffers_[column]);
}

}  // namespace engine::paradox
