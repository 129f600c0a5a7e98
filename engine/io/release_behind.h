// A walk through a mapped file gives back the bytes it has passed in steps of
// kReleaseStep, so a long walk keeps a bounded part of the file in memory
// while what it has not reached yet stays mapped. Inline: walks ask per record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/io/byte_source.h"

namespace engine::io {

inline constexpr uint64_t kReleaseStep = uint64_t{16} << 20;

// The bytes of `source` from `from` up to where a forward walk has come.
class ReleaseBehind {
 public:
  ReleaseBehind(const ByteSource* source, uint64_t from) : source_(source), released_(from) {}

  // The walk reads nothing below `offset` again: gives the bytes below it
  // back once a step's worth has gathered.
  void Upto(uint64_t offset) {
    if (offset < released_ + kReleaseStep) return;
    All(offset);
  }

  // The same at once, however few: the walk is done with them.
  void All(uint64_t offset) {
    source_->Release(static_cast<std::size_t>(released_), static_cast<std::size_t>(offset - released_));
    released_ = offset;
  }

 private:
  const ByteSource* source_;
  uint64_t released_;  // the bytes below this offset have been given back
};

}  // namespace engine::io
