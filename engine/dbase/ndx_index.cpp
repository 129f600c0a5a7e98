// The dBASE III/IV single index (.ndx): one key over 512-byte pages numbered
// from the file's start, the first of them the header. Inner pages hold only
// child pointers that matter (n keys, n + 1 children); leaves the record
// numbers. See docs/formats/dbase.md, "Stand-alone index files".
#include "engine/bytes/byte_view.h"
#include "engine/dbase/index_file.h"
#include "engine/dbase/tag_file.h"

namespace engine::dbase {
namespace {

constexpr std::size_t kPage = 512;
constexpr std::size_t kEntries = 4;  // the key count, then the entries
constexpr int kMaxDepth = 32;

class NdxFile : public TagFile {
 public:
  explicit NdxFile(std::unique_ptr<io::ByteSource> file) : TagFile(std::move(file)) {}

  bool ReadTags() {
    view_.Check(0, kPage);
    root_ = view_.U32LE(0);
    const std::size_t key_length = view_.U16LE(12);
    entry_size_ = view_.U16LE(18);
    // A key of at most 100 bytes, each entry a child, a record and the key.
    if (key_length == 0 || key_length > 100 || entry_size_ < key_length + 8 ||
        kEntries + entry_size_ > kPage || root_ == 0 || !view_.Has(bytes::Mul(root_, kPage), kPage)) {
      return false;
    }
    TagInfo tag;
    tag.raw_key = TagText(view_.Chars(24, kPage - 24));
    tag.unique = view_.U8(23) != 0;
    if (tag.raw_key.empty()) return false;
    tags_.push_back(std::move(tag));
    headers_.push_back(0);
    return true;
  }

  std::vector<uint32_t> WalkTag(std::size_t) const override {
    std::vector<uint32_t> records;
    std::vector<bool> used(view_.size() / kPage + 1, false);
    used[0] = true;  // the header
    Visit(root_, 0, used, records);
    return records;
  }

 private:
  void Visit(uint32_t page, int depth, std::vector<bool>& used, std::vector<uint32_t>& records) const {
    if (page == 0 || depth > kMaxDepth) throw DamagedIndex();
    const auto at = static_cast<std::size_t>(bytes::Mul(page, kPage));
    view_.Check(at, kPage);
    if (used[page]) throw DamagedIndex();
    used[page] = true;
    const uint32_t keys = view_.U32LE(at);
    const bool leaf = view_.U32LE(at + kEntries) == 0;
    // An inner page's last child rides in an entry of its own, without a key.
    const uint64_t end = kEntries + uint64_t{keys} * entry_size_ + (leaf ? 0 : 4);
    if (end > kPage) throw DamagedIndex();
    for (uint32_t k = 0; k < keys + (leaf ? 0 : 1); ++k) {
      const std::size_t entry = at + kEntries + k * entry_size_;
      if (leaf) {
        records.push_back(view_.U32LE(entry + 4));
      } else {
        Visit(view_.U32LE(entry), depth + 1, used, records);
      }
    }
  }

  uint32_t root_ = 0;
  std::size_t entry_size_ = 0;
};

}  // namespace

std::unique_ptr<IndexFile> OpenNdx(std::unique_ptr<io::ByteSource> file) {
  return OpenTags<NdxFile>(std::move(file));
}

}  // namespace engine::dbase
