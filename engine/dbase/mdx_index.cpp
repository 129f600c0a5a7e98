// The dBASE IV/5/7 production index (.mdx): a tag table in the file header, and
// per tag a B-tree of fixed-size entries. See docs/formats/dbase.md, "MDX".
#include <string_view>

#include "engine/bytes/byte_view.h"
#include "engine/dbase/index_file.h"
#include "engine/dbase/tag_file.h"

namespace engine::dbase {
namespace {

constexpr std::size_t kPage = 512;
// Deeper trees than this would need more keys than a 4-byte page number
// addresses; anything deeper is a loop.
constexpr int kMaxDepth = 32;

class MdxFile : public TagFile {
 public:
  explicit MdxFile(std::unique_ptr<io::ByteSource> file) : TagFile(std::move(file)) {}

  // False when the tag list cannot be read.
  bool ReadTags() {
    const std::size_t entry_length = view_.U8(26);
    if (entry_length < 21) return false;
    const std::size_t name_length = entry_length >= 43 ? 33 : 11;
    const unsigned count = view_.U16LE(28);
    block_size_ = view_.U16LE(22);
    tag_table_end_ = kPage + (std::size_t{count} + 1) * entry_length;
    for (unsigned i = 1; i <= count; ++i) {
      const std::size_t entry = kPage + i * entry_length;
      if (!view_.Has(entry, 4 + name_length)) return false;
      const uint64_t header = bytes::Mul(view_.U32LE(entry), kPage);
      if (header == 0 || !view_.Has(header, 256)) return false;
      const auto at = static_cast<std::size_t>(header);
      TagInfo tag;
      tag.raw_name = TagText(view_.Chars(entry + 4, name_length));
      tag.raw_key = TagText(view_.Chars(at + 24, 220));
      const uint8_t format = view_.U8(at + 8);
      tag.descending = (format & 0x08) != 0;
      tag.unique = (format & 0x40) != 0;
      if (view_.Has(at + 762, 220)) tag.raw_for = TagText(view_.Chars(at + 762, 220));
      tag.filtered = view_.U8(at + 245) == 1 || !tag.raw_for.empty();
      tags_.push_back(std::move(tag));
      headers_.push_back(at);
    }
    return true;
  }

  std::vector<uint32_t> WalkTag(std::size_t tag) const override {
    const std::size_t header = headers_.at(tag);
    Walker w{view_, block_size_, view_.U16LE(header + 18), tag_table_end_, {}, {}};
    if (w.entry_length < 4 || w.block_size < 8 + w.entry_length) throw DamagedIndex();
    // A tag header fills one block; a tree that reaches one (its own or
    // another tag's) is damaged, however plausible its bytes read as a page.
    w.used.assign(view_.size() / w.block_size + 1, false);
    for (const std::size_t h : headers_) w.used[h / w.block_size] = true;
    w.Visit(view_.U32LE(header), 0);
    return std::move(w.records);
  }

 private:
  struct Walker {
    const bytes::ByteView& view;
    std::size_t block_size;
    std::size_t entry_length;
    std::size_t first_node;  // the file header and tag table lie below
    std::vector<uint32_t> records;
    // One flag per block: a tree holds each block once, so a second visit (a
    // page pointing at itself or at one already walked) is a loop or a graft.
    // Two starts that share a flag lie less than a block apart and overlap, so
    // a flag never fires on a sound tree.
    std::vector<bool> used;

    void Visit(uint32_t page, int depth) {
      if (page == 0 || depth > kMaxDepth) throw DamagedIndex();
      const std::size_t at = static_cast<std::size_t>(bytes::Mul(page, kPage));
      view.Check(at, block_size);
      if (at < first_node || used[at / block_size]) throw DamagedIndex();
      used[at / block_size] = true;
      const uint32_t keys = view.U32LE(at);
      if (8 + static_cast<uint64_t>(keys) * entry_length > block_size) throw DamagedIndex();
      // The slot after the last key carries a pointer in an inner page and 0
      // in a leaf.
      const std::size_t after = at + 8 + keys * entry_length;
      const bool leaf = after + 4 > at + block_size || view.U32LE(after) == 0;
      if (leaf) {
        for (uint32_t k = 0; k < keys; ++k) records.push_back(view.U32LE(at + 8 + k * entry_length));
        return;
      }
      for (uint32_t k = 0; k <= keys; ++k) Visit(view.U32LE(at + 8 + k * entry_length), depth + 1);
    }
  };

  std::size_t block_size_ = 1024;
  std::size_t tag_table_end_ = kPage;
};

}  // namespace

std::unique_ptr<IndexFile> OpenMdx(std::unique_ptr<io::ByteSource> file) {
  return OpenTags<MdxFile>(std::move(file));
}

}  // namespace engine::dbase
