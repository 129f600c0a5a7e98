// The FoxPro compound index (.cdx): a tag directory that is itself a compact
// index of tag names, and per tag a B-tree whose leaves hold compressed keys.
// See docs/formats/dbase.md, "CDX".
#include <string_view>

#include "engine/bytes/byte_view.h"
#include "engine/dbase/index_file.h"
#include "engine/dbase/tag_file.h"

namespace engine::dbase {
namespace {

constexpr std::size_t kNode = 512;
constexpr std::size_t kHeader = 1024;
constexpr uint32_t kNoNode = 0xFFFF'FFFFu;
constexpr int kMaxDepth = 32;
constexpr uint16_t kLeafBit = 0x02;

struct LeafEntry {
  uint32_t record;
  std::string key;  // filled only when asked for
};

class CdxFile : public TagFile {
 public:
  explicit CdxFile(std::unique_ptr<io::ByteSource> file) : TagFile(std::move(file)) {}

  bool ReadTags() {
    view_.Check(0, kHeader);
    std::vector<bool> used(view_.size() / kNode + 1, false);
    Reserve(used, 0);
    std::vector<LeafEntry> directory;
    WalkTree(0, true, directory, used);
    for (const LeafEntry& e : directory) {
      const std::size_t at = e.record;
      if (!view_.Has(at, kHeader)) return false;
      Reserve(used, at);
      TagInfo tag = TagAt(at);
      tag.raw_name = TagText(e.key);
      tags_.push_back(std::move(tag));
      headers_.push_back(at);
    }
    // No tag's tree may reach the directory's nodes or any header.
    reserved_ = std::move(used);
    return true;
  }

  std::vector<uint32_t> WalkTag(std::size_t tag) const override { return RecordsOf(Entries(tag, false)); }

 protected:
  // Tag `tag`'s leaf entries in order, with their keys when asked.
  std::vector<LeafEntry> Entries(std::size_t tag, bool with_keys) const {
    std::vector<LeafEntry> entries;
    std::vector<bool> used = reserved_;
    WalkTree(headers_.at(tag), with_keys, entries, used);
    return entries;
  }

  static std::vector<uint32_t> RecordsOf(const std::vector<LeafEntry>& entries) {
    std::vector<uint32_t> records;
    records.reserve(entries.size());
    for (const LeafEntry& e : entries) records.push_back(e.record);
    return records;
  }

  // The tag whose header starts at `at` (kHeader bytes inside the file).
  TagInfo TagAt(std::size_t at) const {
    TagInfo tag;
    const std::string_view pool = view_.Chars(at + 512, 512);
    const auto key_end = pool.find('\0');
    tag.raw_key = TagText(pool.substr(0, key_end));
    if (key_end != std::string_view::npos) tag.raw_for = TagText(pool.substr(key_end + 1));
    const uint8_t options = view_.U8(at + 14);
    tag.unique = (options & 0x01) != 0;
    tag.filtered = (options & 0x08) != 0 || !tag.raw_for.empty();
    tag.descending = view_.U16LE(at + 502) != 0;
    return tag;
  }

  // One flag per 512 bytes, set where a node or header starts: two starts
  // that share a flag overlap, so a flag never fires on a sound file.
  static void Reserve(std::vector<bool>& used, std::size_t header) {
    used[header / kNode] = true;
    used[header / kNode + 1] = true;  // a header is two nodes long
  }

  // Flags `node` as walked; a node met twice (pointing at itself, a loop, a
  // header) means the tree is damaged.
  void Enter(std::size_t node, std::vector<bool>& used) const {
    view_.Check(node, kNode);
    if (used[node / kNode]) throw DamagedIndex();
    used[node / kNode] = true;
  }

  // Walks the tree whose header starts at `header`: down the first entries to
  // the leftmost leaf, then along the right siblings.
  void WalkTree(std::size_t header, bool with_keys, std::vector<LeafEntry>& out,
                std::vector<bool>& used) const {
    view_.Check(header, kHeader);
    const std::size_t key_length = view_.U16LE(header + 12);
    if (key_length == 0 || 12 + key_length + 8 > kNode) throw DamagedIndex();
    std::size_t node = view_.U32LE(header);
    for (int depth = 0;; ++depth) {
      if (depth > kMaxDepth) throw DamagedIndex();
      view_.Check(node, kNode);
      if (view_.U16LE(node) & kLeafBit) break;
      Enter(node, used);
      if (view_.U16LE(node + 2) == 0) throw DamagedIndex();
      node = view_.U32BE(node + 12 + key_length + 4);
    }
    std::string previous(key_length, ' ');
    while (true) {
      Enter(node, used);
      if (!(view_.U16LE(node) & kLeafBit)) throw DamagedIndex();
      ReadLeaf(node, key_length, with_keys, previous, out);
      const uint32_t right = view_.U32LE(node + 8);
      if (right == kNoNode) break;
      node = right;
    }
  }

  // A compressed leaf: packed (record, duplicate count, trailing count)
  // entries from byte 24, key bytes from the node's end backwards.
  void ReadLeaf(std::size_t node, std::size_t key_length, bool with_keys, std::string& previous,
                std::vector<LeafEntry>& out) const {
    const unsigned keys = view_.U16LE(node + 2);
    const uint32_t record_mask = view_.U32LE(node + 14);
    const unsigned dup_mask = view_.U8(node + 18);
    const unsigned trail_mask = view_.U8(node + 19);
    const unsigned record_bits = view_.U8(node + 20);
    const unsigned dup_bits = view_.U8(node + 21);
    const unsigned width = view_.U8(node + 23);
    if (width == 0 || width > 8 || record_bits + dup_bits >= 64 || 24 + keys * width > kNode) {
      throw DamagedIndex();
    }
    std::size_t key_at = node + kNode;
    const std::size_t packed_end = node + 24 + keys * width;
    for (unsigned k = 0; k < keys; ++k) {
      uint64_t packed = 0;
      for (unsigned b = 0; b < width; ++b) {
        packed |= static_cast<uint64_t>(view_.U8(node + 24 + k * width + b)) << (8 * b);
      }
      LeafEntry e{static_cast<uint32_t>(packed & record_mask), {}};
      if (with_keys) {
        const std::size_t dup = (packed >> record_bits) & dup_mask;
        const std::size_t trail = (packed >> (record_bits + dup_bits)) & trail_mask;
        if (dup + trail > key_length) throw DamagedIndex();
        const std::size_t fresh = key_length - dup - trail;
        if (key_at < packed_end + fresh) throw DamagedIndex();
        key_at -= fresh;
        std::string key = previous.substr(0, dup);
        key.append(view_.Chars(key_at, fresh));
        key.append(trail, ' ');
        previous = key;
        e.key = std::move(key);
      }
      out.push_back(std::move(e));
    }
  }

  std::vector<bool> reserved_;
};

// A compact .idx: one tag alone in its file, its header at the start.
class CompactIdxFile : public CdxFile {
 public:
  explicit CompactIdxFile(std::unique_ptr<io::ByteSource> file) : CdxFile(std::move(file)) {}

  bool ReadTags() {
    view_.Check(0, kHeader);
    const std::size_t key_length = view_.U16LE(12);
    const uint32_t root = view_.U32LE(0);
    if (key_length == 0 || key_length > 240 || root < kHeader || root % kNode != 0 ||
        !view_.Has(root, kNode)) {
      return false;
    }
    TagInfo tag = TagAt(0);
    if (tag.raw_key.empty()) return false;
    tags_.push_back(std::move(tag));
    headers_.push_back(0);
    reserved_.assign(view_.size() / kNode + 1, false);
    Reserve(reserved_, 0);
    return true;
  }

  std::vector<uint32_t> WalkTag(std::size_t tag) const override {
    const bool descending = tags_[tag].descending;
    const std::vector<LeafEntry> entries = Entries(tag, descending);
    std::vector<uint32_t> records = RecordsOf(entries);
    if (descending && !entries.empty()) ReverseIfAscending(records, entries.front().key, entries.back().key);
    return records;
  }
};

}  // namespace

std::unique_ptr<IndexFile> OpenCdx(std::unique_ptr<io::ByteSource> file) {
  return OpenTags<CdxFile>(std::move(file));
}

std::unique_ptr<IndexFile> OpenCompactIdx(std::unique_ptr<io::ByteSource> file) {
  return OpenTags<CompactIdxFile>(std::move(file));
}

}  // namespace engine::dbase
