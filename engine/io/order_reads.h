// The reads of a walk in an index order, which jumps about the file. The
// bytes below the lowest record still to come are given back as the walk
// climbs: an order that climbs through the table (a tag on a counter, a date
// of entry) thus frees memory as it goes, a scattered one keeps the table.
// And each record is asked for a few steps ahead, so that its read overlaps
// the work on the ones before it; runs of a walk cut for several threads ask
// ahead within their own steps and leave the giving back to the walk. Inline:
// walks ask per record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/io/byte_source.h"
#include "engine/io/release_behind.h"

namespace engine::io {

inline constexpr std::size_t kFloorStride = 4096;
inline constexpr std::size_t kReadAhead = 8;
inline constexpr uint32_t kReadAheadBytes = 512;  // of a wide record, its start

// For every stride of kFloorStride values of `order`, the lowest value it or
// any later stride holds: what lies below is never read again.
inline std::vector<uint32_t> StrideFloors(std::span<const uint32_t> order) {
  std::vector<uint32_t> floors((order.size() + kFloorStride - 1) / kFloorStride);
  uint32_t low = UINT32_MAX;
  for (std::size_t i = order.size(); i-- > 0;) {
    low = std::min(low, order[i]);
    if (i % kFloorStride == 0) floors[i / kFloorStride] = low;
  }
  return floors;
}

// Asks for the records of an order's steps a few ahead of the walk, within
// the steps below `end` (a run's end, or the whole order's).
class ReadAhead {
 public:
  ReadAhead(const ByteSource* source, std::span<const uint32_t> order, uint32_t record_length)
      : order_(order),
        data_(source->bytes().data()),
        ahead_bytes_(std::min(record_length, kReadAheadBytes)) {}

  // Before the walk reads the record of step `i`.
  template <class OffsetOf>
  void Before(std::size_t i, std::size_t end, const OffsetOf& offset_of) const {
    if (i + kReadAhead < end) Fetch(offset_of(order_[i + kReadAhead]));
  }
  // A walk that starts at step `begin` asks for its first steps at once.
  template <class OffsetOf>
  void Start(std::size_t begin, std::size_t end, const OffsetOf& offset_of) const {
    for (std::size_t i = begin; i < std::min(end, begin + kReadAhead); ++i) Fetch(offset_of(order_[i]));
  }

 private:
  void Fetch(uint64_t offset) const {
    const unsigned char* ahead = data_ + offset;
    for (uint32_t at = 0; at < ahead_bytes_; at += 64) __builtin_prefetch(ahead + at);
  }

  std::span<const uint32_t> order_;
  const unsigned char* data_;
  uint32_t ahead_bytes_;
};

class OrderReads {
 public:
  // `order` names the walk's records of `record_length` bytes by values
  // (record numbers, file offsets) whose offsets in `source` grow with them;
  // the bytes below `from` are not the walk's. `order` and `source` outlive this.
  OrderReads(const ByteSource* source, std::span<const uint32_t> order, uint64_t from, uint32_t record_length)
      : behind_(source, from),
        order_(order),
        floors_(StrideFloors(order)),
        ahead_(source, order, record_length) {}

  // Before the walk reads the record of step `i`. `offset_of(value)` is the
  // file offset of the record a value of the order names.
  template <class OffsetOf>
  void Before(std::size_t i, const OffsetOf& offset_of) {
    if (i % kFloorStride == 0) behind_.Upto(offset_of(floors_[i / kFloorStride]));
    ahead_.Before(i, order_.size(), offset_of);
  }

  // The walk, cut into runs, reads no step below `i` again.
  template <class OffsetOf>
  void ReleaseBefore(std::size_t i, const OffsetOf& offset_of) {
    if (i / kFloorStride < floors_.size()) behind_.Upto(offset_of(floors_[i / kFloorStride]));
  }

 private:
  ReleaseBehind behind_;
  std::span<const uint32_t> order_;
  std::vector<uint32_t> floors_;  // StrideFloors(order_)
  ReadAhead ahead_;
};

}  // namespace engine::io
