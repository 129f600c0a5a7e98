/*
 * Walks a table's records either block by block along the chain or through a list of file offsets,
 * and decodes column values on request. In both cursors Next checks that the table is unchanged,
 * advances and sets the current record; Get then hands that record to ReadColumn with the column's
 * own buffer. Run makes a new cursor over part of the same order, sharing the table data.
 */
#include "engine/paradox/px_cursor.h"

#include <algorithm>

#include "engine/paradox/px_errors.h"

namespace engine::paradox {
namespace {

// The order's values are the records' file offsets.
constexpr auto kOffsetOf = [](uint32_t offset) { return uint64_t{offset}; };

ChainRecords RecordsFrom(const TableData& t, uint64_t begin, bool whole) {
  const io::ByteSource* source = whole ? t.source.get() : nullptr;
  // A begin at or past the record count names no block, so it must not reach BlockOfOrdinal.
  if (begin == 0 || begin >= t.chain.records) return ChainRecords(t.chain, source, t.header);
  const std::size_t block = BlockOfOrdinal(t.chain, begin);
  // The last argument is the place inside the block: if the block's first ordinal is 40 and begin
  // is 45, it is 5.
  return ChainRecords(t.chain, source, t.header, block,
                      static_cast<uint32_t>(begin - t.chain.first_ordinals[block]));
}

}  // namespace

Value ReadColumn(const TableData& table, std::span<const unsigned char> record, std::size_t column,
                 std::string& buffer) {
  if (column >= table.columns.size()) return Value::Null();
  const FieldSpec& field = table.header.fields[column];
  // The header's check keeps every field inside the record.
  const auto raw = record.subspan(field.offset, field.length);
  return DecodeField(field, table.columns[column].kind, raw, table.context(), buffer);
}

// The table is copied, not moved, because the same argument list also reads its record count and
// the order of evaluation is not fixed.
ChainCursor::ChainCursor(std::shared_ptr<const TableData> table)
    : ChainCursor(table, 0, table->chain.records) {}

ChainCursor::ChainCursor(std::shared_ptr<const TableData> table, uint64_t begin, uint64_t end)
    : table_(std::move(table)),
      records_(RecordsFrom(*table_, begin, begin == 0 && end == table_->chain.records)),
      position_(begin),
      end_(end),
      buffers_(table_->columns.size()),
      passed_(table_->source.get(), table_->header.block_size) {}

bool ChainCursor::Next() {
  // The values read from the record before were read after this was asked
  // last; the walk's end asks once more.
  table_->CheckUnchanged();
  // Emptied first, so that Get returns null once the walk has ended.
  record_ = {};
  // The position is tested first, so a run stops at its end without advancing the chain walk.
  if (position_ >= end_ || !records_.Next()) {
    // The records before the damage have been delivered; now report it. Of a
    // walk cut into runs, the last run does.
    if (end_ == table_->chain.records && table_->chain.broken)
      throw CorruptBody(table_->path, FileRole::kTable);
    return false;
  }
  ++position_;
  // The chain walk keeps every counted record inside the file.
  record_ = table_->Record(records_.offset(), plain_);
  return true;
}

Value ChainCursor::Get(std::size_t column) {
  if (record_.empty() || column >= buffers_.size()) return Value::Null();
  return ReadColumn(*table_, record_, column, buffers_[column]);
}

std::size_t ChainCursor::Positions() const { return static_cast<std::size_t>(table_->chain.records); }

std::unique_ptr<Cursor> ChainCursor::Run(std::size_t begin, std::size_t end) const {
  const uint64_t records = table_->chain.records;
  return std::make_unique<ChainCursor>(table_, std::min<uint64_t>(begin, records),
                                       std::min<uint64_t>(end, records));
}

void ChainCursor::ReleaseBefore(std::size_t position) {
  const Chain& chain = table_->chain;
  if (position >= chain.records) position = static_cast<std::size_t>(chain.records);
  // The blocks wholly before `position`.
  const std::size_t upto = position < chain.records ? BlockOfOrdinal(chain, position) : chain.blocks.size();
  // The count of released blocks persists between calls, so each block is added once and a smaller
  // position later adds nothing. With `position` inside block 3, blocks 0 to 2 are added.
  for (; released_blocks_ < upto; ++released_blocks_)
    passed_.Add(chain.blocks[released_blocks_].first_record - 6);
}

OrderCursor::OrderCursor(std::shared_ptr<const TableData> table,
                         std::shared_ptr<const std::vector<uint32_t>> records)
    : OrderCursor(std::move(table), records, 0, records->size()) {}

OrderCursor::OrderCursor(std::shared_ptr<const TableData> table,
                         std::shared_ptr<const std::vector<uint32_t>> records, std::size_t begin,
                         std::size_t end)
    : table_(std::move(table)),
      records_(std::move(records)),
      begin_(begin),
      next_(begin),
      end_(end),
      buffers_(table_->columns.size()),
      ahead_(table_->source.get(), *records_, table_->header.record_size) {
  // The full range, even an empty one, reads through reads_; a shorter run uses ahead_ and leaves
  // reads_ unset.
  if (begin == 0 && end == records_->size()) {
    reads_.emplace(table_->source.get(), *records_, table_->header.header_size, table_->header.record_size);
  } else {
    ahead_.Start(begin, end, kOffsetOf);
  }
}

bool OrderCursor::Next() {
  table_->CheckUnchanged();
  if (next_ >= end_) {
    // One past the end marks the walk as finished. With end_ at 3, the third record is current
    // while next_ is 3; the next call sets 4, and Get returns null.
    next_ = end_ + 1;
    return false;
  }
  if (reads_) {
    reads_->Before(next_, kOffsetOf);
  } else {
    ahead_.Before(next_, end_, kOffsetOf);
  }
  record_ = table_->Record((*records_)[next_++], plain_);
  return true;
}

Value OrderCursor::Get(std::size_t column) {
  // next_ still equal to begin_ means that Next has not delivered a record yet.
  if (next_ == begin_ || next_ > end_ || column >= buffers_.size()) return Value::Null();
  return ReadColumn(*table_, record_, column, buffers_[column]);
}

std::unique_ptr<Cursor> OrderCursor::Run(std::size_t begin, std::size_t end) const {
  const std::size_t size = records_->size();
  return std::make_unique<OrderCursor>(table_, records_, std::min(begin, size), std::min(end, size));
}

void OrderCursor::ReleaseBefore(std::size_t position) {
  // A run has no reads_, so the call does nothing there.
  if (reads_) reads_->ReleaseBefore(position, kOffsetOf);
}

}  // namespace engine::paradox
