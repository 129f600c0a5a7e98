#include "engine/paradox/px_cursor.h"

#include <algorithm>

#include "engine/paradox/px_blocks.h"
#include "engine/paradox/px_errors.h"

namespace engine::paradox {
namespace {

constexpr std::size_t kFloorStride = 4096;
constexpr std::size_t kReadAhead = 8;
constexpr uint32_t kReadAheadBytes = 512;  // of a wide record, its start

// For every stride of an order, the lowest record offset it or any later stride
// visits: the bytes below are never read again. An order that climbs through the
// file frees memory as it goes; a scattered one keeps the table.
std::vector<uint32_t> Floors(const std::vector<uint32_t>& records) {
  std::vector<uint32_t> floors((records.size() + kFloorStride - 1) / kFloorStride);
  uint32_t low = UINT32_MAX;
  for (std::size_t i = records.size(); i-- > 0;) {
    low = std::min(low, records[i]);
    if (i % kFloorStride == 0) floors[i / kFloorStride] = low;
  }
  return floors;
}

}  // namespace

Value ReadColumn(const TableData& table, uint32_t record, std::size_t column, std::string& buffer) {
  if (column >= table.columns.size()) return Value::Null();
  const FieldSpec& field = table.header.fields[column];
  // The chain walk keeps every counted record inside the file.
  const auto raw = table.file.Span(std::size_t{record} + field.offset, field.length);
  return DecodeField(field, table.columns[column].kind, raw, table.context(), buffer);
}

ChainCursor::ChainCursor(std::shared_ptr<const TableData> table)
    : table_(std::move(table)),
      buffers_(table_->columns.size()),
      passed_(table_->source.get(), table_->header.block_size) {}

bool ChainCursor::Next() {
  // The values read from the record before were read after this was asked
  // last; the walk's end asks once more.
  table_->CheckUnchanged();
  const auto& blocks = table_->chain.blocks;
  if (started_) {
    ++slot_;
  }
  started_ = true;
  while (block_ < blocks.size() && slot_ >= blocks[block_].count) {
    passed_.Add(blocks[block_].first_record - 6);
    ++block_;
    slot_ = 0;
  }
  if (block_ >= blocks.size()) {
    // The records before the damage have been delivered; now report it.
    if (table_->chain.broken) throw CorruptBody(table_->path, FileRole::kTable);
    return false;
  }
  record_ = blocks[block_].first_record + slot_ * uint32_t{table_->header.record_size};
  return true;
}

Value ChainCursor::Get(std::size_t column) {
  if (!started_ || block_ >= table_->chain.blocks.size() || column >= buffers_.size()) return Value::Null();
  return ReadColumn(*table_, record_, column, buffers_[column]);
}

OrderCursor::OrderCursor(std::shared_ptr<const TableData> table, std::vector<uint32_t> records)
    : table_(std::move(table)),
      records_(std::move(records)),
      buffers_(table_->columns.size()),
      floors_(Floors(records_)),
      released_(table_->header.header_size) {}

bool OrderCursor::Next() {
  table_->CheckUnchanged();
  if (next_ >= records_.size()) {
    next_ = records_.size() + 1;
    return false;
  }
  if (next_ % kFloorStride == 0 && floors_[next_ / kFloorStride] >= released_ + kReleaseStep) {
    const uint64_t floor = floors_[next_ / kFloorStride];
    table_->source->Release(static_cast<std::size_t>(released_), static_cast<std::size_t>(floor - released_));
    released_ = floor;
  }
  record_ = records_[next_++];
  // An index order jumps about the table: ask for a record a few steps ahead so
  // that its read overlaps the work on the ones before it.
  if (next_ + kReadAhead <= records_.size()) {
    const unsigned char* ahead = table_->file.data() + records_[next_ + kReadAhead - 1];
    const uint32_t span = std::min<uint32_t>(table_->header.record_size, kReadAheadBytes);
    for (uint32_t at = 0; at < span; at += 64) __builtin_prefetch(ahead + at);
  }
  return true;
}

Value OrderCursor::Get(std::size_t column) {
  if (next_ == 0 || next_ > records_.size() || column >= buffers_.size()) return Value::Null();
  return ReadColumn(*table_, record_, column, buffers_[column]);
}

}  // namespace engine::paradox
