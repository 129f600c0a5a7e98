/*
 * Follows the links between data blocks from the header's first block and notes where each block's
 * records start and how many there are. Damage stops the walk and marks the chain broken, keeping
 * the blocks already found. Running record totals are stored beside the blocks, so that a record's
 * place can be turned into its block by binary search.
 */
#include "engine/paradox/px_blocks.h"

#include <algorithm>
#include <array>

namespace engine::paradox {

void PassedBlocks::Add(uint64_t block_start) {
  if (source_ == nullptr) return;
  begin_ = std::min(begin_, block_start);
  end_ = std::max(end_, block_start + block_size_);
  bytes_ += block_size_;
  if (bytes_ < io::kReleaseStep) return;
  source_->Release(static_cast<std::size_t>(begin_), static_cast<std::size_t>(end_ - begin_));
  bytes_ = 0;
  begin_ = UINT64_MAX;
  end_ = 0;
}

// Finds the first block that starts after `ordinal` and steps one back. With first ordinals 0, 20
// and 35, both 20 and 34 give block 1. Blocks without records are not listed, so the first entry
// is 0 and the step back stays in range.
std::size_t BlockOfOrdinal(const Chain& chain, uint64_t ordinal) {
  const auto after = std::upper_bound(chain.first_ordinals.begin(), chain.first_ordinals.end(), ordinal);
  return static_cast<std::size_t>(after - chain.first_ordinals.begin()) - 1;
}

Chain WalkChain(bytes::ByteView file, const Header& header, const io::ByteSource* source,
                const Cipher* cipher) {
  Chain chain;
  PassedBlocks passed(source, header.block_size);
  if (header.first_block == 0) return chain;
  if (file.size() <= header.header_size) {
    // A header that counts records whose blocks are gone is damage, not an empty table.
    chain.broken = header.records > 0;
    return chain;
  }
  const uint64_t body = file.size() - header.header_size;
  const uint64_t readable = cipher != nullptr ? cipher->ReadableEnd(file.size()) : file.size();
  // Blocks that start inside the file; the last may be cut short (read whole records only).
  const uint64_t blocks_in_file =
      std::min<uint64_t>((body + header.block_size - 1) / header.block_size, 0xFFFF);
  // Block numbers start at 1, hence the extra element. A number seen twice is a cycle, which would
  // otherwise never end.
  std::vector<bool> seen(blocks_in_file + 1, false);
  uint32_t number = header.first_block;
  while (number != 0) {
    if (number > blocks_in_file || seen[number]) {
      chain.broken = true;
      break;
    }
    seen[number] = true;
    const uint64_t start = header.header_size + uint64_t{number - 1} * header.block_size;
    if (start + 6 > readable) {
      chain.broken = true;
      break;
    }
    std::array<unsigned char, 6> head{};
    if (cipher != nullptr) {
      cipher->Decipher(file, start, head);
    } else {
      const auto stored = file.Span(static_cast<std::size_t>(start), head.size());
      std::copy(stored.begin(), stored.end(), head.begin());
    }
    const bytes::ByteView head_view(head);
    const uint16_t next = head_view.U16LE(0);
    const auto last_offset = static_cast<int16_t>(head_view.U16LE(4));
    passed.Add(start);
    // The head holds the last record's offset from the first, negative for an empty block: with
    // 100-byte records, 300 means 4 records and 0 means 1.
    uint64_t count = last_offset < 0 ? 0 : static_cast<uint64_t>(last_offset) / header.record_size + 1;
    if (6 + count * header.record_size > header.block_size) {
      chain.broken = true;
      break;
    }
    const uint64_t available = (readable - start - 6) / header.record_size;
    const bool cut = count > available;
    count = std::min(count, available);
    // An empty block is left out of the lists, but its link is still followed.
    if (count > 0) {
      chain.first_ordinals.push_back(chain.records);
      chain.blocks.push_back(
          {static_cast<uint16_t>(number), static_cast<uint32_t>(start + 6), static_cast<uint32_t>(count)});
      chain.records += count;
    }
    // A cut block is accepted only at the chain's end, where its whole records are kept; with a
    // link onward it is damage.
    if (cut && next != 0) {
      chain.broken = true;
      break;
    }
    number = next;
  }
  return chain;
}

}  // namespace engine::paradox
