// The Clipper single index (.ntx): 1024-byte pages addressed by byte offset,
// a true B-tree whose inner items are entries too, each page reaching its
// items through a table of offsets. See docs/formats/dbase.md, "Stand-alone
// index files".
#include <algorithm>
#include <string_view>

#include "engine/bytes/byte_view.h"
#include "engine/dbase/index_file.h"
#include "engine/dbase/tag_file.h"

namespace engine::dbase {
namespace {

constexpr std::size_t kPage = 1024;
constexpr int kMaxDepth = 32;

class NtxFile : public TagFile {
 public:
  explicit NtxFile(std::unique_ptr<io::ByteSource> file) : TagFile(std::move(file)) {}

  bool ReadTags() {
    view_.Check(0, kPage);
    const uint8_t signature = view_.U8(0);
    root_ = view_.U32LE(4);
    item_size_ = view_.U16LE(12);
    key_length_ = view_.U16LE(14);
    max_items_ = view_.U16LE(18);
    if ((signature != 6 && signature != 3) || key_length_ == 0 || item_size_ != key_length_ + 8 ||
        max_items_ == 0 || Items() + uint64_t{max_items_} * item_size_ > kPage || root_ % kPage != 0 ||
        root_ == 0 || !view_.Has(root_, kPage)) {
      return false;
    }
    TagInfo tag;
    tag.raw_key = TagText(view_.Chars(22, 256));
    tag.raw_for = TagText(view_.Chars(282, 256));
    tag.unique = view_.U8(278) != 0;
    tag.descending = view_.U8(280) != 0;
    tag.filtered = !tag.raw_for.empty();
    if (tag.raw_key.empty()) return false;
    tags_.push_back(std::move(tag));
    headers_.push_back(0);
    return true;
  }

  std::vector<uint32_t> WalkTag(std::size_t) const override {
    Walk walk;
    walk.used.assign(view_.size() / kPage + 1, false);
    walk.used[0] = true;  // the header
    Visit(root_, 0, walk);
    if (tags_[0].descending) ReverseIfAscending(walk.records, walk.first_key, walk.last_key);
    return std::move(walk.records);
  }

 private:
  struct Walk {
    std::vector<uint32_t> records;
    std::vector<bool> used;  // by page
    std::string_view first_key, last_key;
  };

  // Where the items start: after the count and max_items_ + 1 offsets.
  std::size_t Items() const { return 2 + 2 * (std::size_t{max_items_} + 1); }

  // Each item's left child before the item itself; the item after the last
  // carries only the rightmost child.
  void Visit(uint32_t page, int depth, Walk& walk) const {
    if (page % kPage != 0 || depth > kMaxDepth) throw DamagedIndex();
    view_.Check(page, kPage);
    if (walk.used[page / kPage]) throw DamagedIndex();
    walk.used[page / kPage] = true;
    const unsigned items = view_.U16LE(page);
    if (items > max_items_) throw DamagedIndex();
    for (unsigned i = 0; i <= items; ++i) {
      const std::size_t at = view_.U16LE(page + 2 + 2 * i);
      if (at < 2 || at + item_size_ > kPage) throw DamagedIndex();
      const uint32_t child = view_.U32LE(page + at);
      if (child != 0) Visit(child, depth + 1, walk);
      if (i == items) break;
      walk.records.push_back(view_.U32LE(page + at + 4));
      walk.last_key = view_.Chars(page + at + 8, key_length_);
      if (walk.records.size() == 1) walk.first_key = walk.last_key;
    }
  }

  uint32_t root_ = 0;
  std::size_t item_size_ = 0;
  std::size_t key_length_ = 0;
  uint16_t max_items_ = 0;
};

}  // namespace

std::unique_ptr<IndexFile> OpenNtx(std::unique_ptr<io::ByteSource> file) {
  return OpenTags<NtxFile>(std::move(file));
}

}  // namespace engine::dbase
