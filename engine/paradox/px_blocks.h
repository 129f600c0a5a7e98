// The data-block chain of a .db or .X* file: which blocks hold records, in chain
// order, and how many each holds. The chain, not the file order, is the record
// order (docs/formats/paradox.md, "Data blocks").
#pragma once

#include <cstdint>
#include <vector>

#include "engine/bytes/byte_view.h"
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
  // The walk stopped at damage (a link outside the file, a cycle, a record count
  // that overflows its block); the blocks before it are sound.
  bool broken = false;
};

// Walks from the header's first block. Never reads outside `file` and visits each
// block once.
Chain WalkChain(bytes::ByteView file, const Header& header);

}  // namespace engine::paradox
