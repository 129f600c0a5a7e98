// The FoxBASE+/FoxPro single index (.idx) of the first layout: 512-byte nodes
// addressed by byte offset, every inner entry leading to a child. (The compact
// layout is a .cdx tag alone in its file: cdx_index.cpp reads it.) See
// docs/formats/dbase.md, "Stand-alone index files".
#include "engine/bytes/byte_view.h"
#include "engine/dbase/index_file.h"
#include "engine/dbase/tag_file.h"

namespace engine::dbase {
namespace {

constexpr std::size_t kNode = 512;
constexpr std::size_t kEntries = 12;  // attributes, count, two sibling links
constexpr uint16_t kLeafBit = 0x02;
constexpr int kMaxDepth = 32;

class IdxFile : public TagFile {
 public:
  explicit IdxFile(std::unique_ptr<io::ByteSource> file) : TagFile(std::move(file)) {}

  bool ReadTags() {
    view_.Check(0, kNode);
    root_ = view_.U32LE(0);
    key_length_ = view_.U16LE(12);
    const uint8_t options = view_.U8(14);
    if (key_length_ == 0 || key_length_ > 100 || root_ < kNode || root_ % kNode != 0 ||
        !view_.Has(root_, kNode)) {
      return false;
    }
    TagInfo tag;
    tag.raw_key = TagText(view_.Chars(16, 220));
    tag.raw_for = TagText(view_.Chars(236, 220));
    tag.unique = (options & 0x01) != 0;
    tag.filtered = (options & 0x08) != 0 || !tag.raw_for.empty();
    if (tag.raw_key.empty()) return false;
    tags_.push_back(std::move(tag));
    headers_.push_back(0);
    return true;
  }

  // Depth first through the inner entries in order; the sibling links are
  // not followed, as not every writer stores them as offsets.
  std::vector<uint32_t> WalkTag(std::size_t) const override {
    std::vector<uint32_t> records;
    std::vector<bool> used(view_.size() / kNode + 1, false);
    used[0] = true;  // the header
    Visit(root_, 0, used, records);
    return records;
  }

 private:
  void Visit(uint32_t node, int depth, std::vector<bool>& used, std::vector<uint32_t>& records) const {
    if (node % kNode != 0 || depth > kMaxDepth) throw DamagedIndex();
    view_.Check(node, kNode);
    if (used[node / kNode]) throw DamagedIndex();
    used[node / kNode] = true;
    const bool leaf = (view_.U16LE(node) & kLeafBit) != 0;
    const unsigned count = view_.U16LE(node + 2);
    const std::size_t entry_size = key_length_ + 4;
    if (kEntries + count * entry_size > kNode) throw DamagedIndex();
    for (unsigned k = 0; k < count; ++k) {
      // The key, then a big-endian record number (leaf) or child offset.
      const uint32_t pointer = view_.U32BE(node + kEntries + k * entry_size + key_length_);
      if (leaf) {
        records.push_back(pointer);
      } else {
        Visit(pointer, depth + 1, used, records);
      }
    }
  }

  uint32_t root_ = 0;
  std::size_t key_length_ = 0;
};

}  // namespace

std::unique_ptr<IndexFile> OpenIdx(std::unique_ptr<io::ByteSource> file) {
  return OpenTags<IdxFile>(std::move(file));
}

}  // namespace engine::dbase
