// The data-block chain of a .db or .X* file: which blocks hold records, in chain
// order, and how many each holds. The chain, not the file order, is the record
// order (docs/formats/paradox.md, "Data blocks").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/bytes/byte_view.h"
#include "engine/io/byte_source.h"
#include "engine/io/release_behind.h"
#include "engine/paradox/px_cipher.h"
#include "engine/paradox/px_header.h"

namespace engine::paradox {

struct DataBlock {
  uint16_t number = 0;        // 1-based block number
  uint32_t first_record = 0;  // file offset of the block's first record
  uint32_t count = 0;         // records in the block
};

struct Chain {
  std::vector<DataBlock> blocks;
  uint64_t records = 0;
  // The place in chain order of each block's first record.
  std::vector<uint64_t> first_ordinals;
  // The walk stopped at damage (a link outside the file, a cycle, a record count
  // that overflows its block); the blocks before it are sound.
  bool broken = false;
};

// Gathers the blocks a walk has passed and gives their bytes back to `source` in
// steps of io::kReleaseStep. A chain that wanders makes the released span wider
// than what was read; that costs only reading it from the file again.
class PassedBlocks {
 public:
  PassedBlocks(const io::ByteSource* source, uint32_t block_size)
      : source_(source), block_size_(block_size) {}
  void Add(uint64_t block_start);

 private:
  const io::ByteSource* source_;  // null: nothing to give back
  uint32_t block_size_;
  uint64_t bytes_ = 0;
  uint64_t begin_ = UINT64_MAX;
  uint64_t end_ = 0;
};

// The records of a chain in chain order: each block's slots, then the next
// block, the blocks passed given back to `source` (may be null) as it goes.
// The chain outlives this.
class ChainRecords {
 public:
  ChainRecords(const Chain& chain, const io::ByteSource* source, const Header& header)
      : blocks_(&chain.blocks), passed_(source, header.block_size), record_size_(header.record_size) {}
  // From slot `slot` of the chain's block `block` (a place in chain.blocks).
  ChainRecords(const Chain& chain, const io::ByteSource* source, const Header& header, std::size_t block,
               uint32_t slot)
      : ChainRecords(chain, source, header) {
    block_ = block;
    slot_ = slot;
  }

  // Moves to the next record; false past the last.
  bool Next() {
    while (block_ < blocks_->size() && slot_ >= (*blocks_)[block_].count) {
      passed_.Add((*blocks_)[block_].first_record - 6);
      ++block_;
      slot_ = 0;
    }
    if (block_ >= blocks_->size()) return false;
    offset_ = (*blocks_)[block_].first_record + slot_++ * record_size_;
    return true;
  }
  // The file offset of the record Next moved to.
  uint32_t offset() const { return offset_; }

 private:
  const std::vector<DataBlock>* blocks_;
  PassedBlocks passed_;
  uint32_t record_size_;
  std::size_t block_ = 0;
  uint32_t slot_ = 0;
  uint32_t offset_ = 0;
};

// The block of `blocks` (a place in it) that holds the record at `ordinal`, a
// place in chain order below chain.records.
std::size_t BlockOfOrdinal(const Chain& chain, uint64_t ordinal);

// Walks from the header's first block. Never reads outside `file` and visits each
// block once. `source`, when given, is `file`'s source: the blocks read are
// released as the walk goes. `cipher`, when given, unscrambles the blocks:
// their records then end where the file's last whole chunk does.
Chain WalkChain(bytes::ByteView file, const Header& header, const io::ByteSource* source = nullptr,
                const Cipher* cipher = nullptr);

}  // namespace engine::paradox
