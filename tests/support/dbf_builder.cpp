/*
 * Builds dBASE tables, memo files and several kinds of index files byte by byte in memory, and
 * opens and reads tables through the engine so that tests can compare the rows as text. Small
 * helpers write numbers and texts at fixed offsets and grow the buffer where needed. The index
 * builders lay out leaves holding a plan's records in the order given, add one root above them
 * when there is more than one leaf, and then fill in the header fields that depend on the root's
 * place or the final size. Trees therefore have at most two levels.
 */
#include "tests/support/dbf_builder.h"

#include <algorithm>
#include <cstdio>

#include "engine/dbase/dbase_table.h"
#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"

namespace testing_support {
namespace {

// Writes the low 16 bits of `v`, low byte first: 0x1234 becomes 34 12. The buffer grows with zeros
// when the place lies past its end, so callers can append by writing at b.size().
void Put16(Bytes& b, std::size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
// The high byte goes first: 0x1234 becomes 12 34. Some formats here mix both orders in one file,
// so the choice belongs to each field.
void Put16BE(Bytes& b, std::size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}
void Put32BE(Bytes& b, std::size_t at, uint32_t v) {
  Put16BE(b, at, v >> 16);
  Put16BE(b, at + 2, v & 0xFFFF);
}
// Copies at most `max` bytes and makes sure the whole field exists, even for a shorter text. The
// rest of the field keeps what it held, which is zeros in a fresh block; a text that fills the
// field gets no terminator.
void PutText(Bytes& b, std::size_t at, const std::string& text, std::size_t max) {
  if (b.size() < at + max) b.resize(at + max);
  std::copy_n(text.begin(), std::min(text.size(), max), b.begin() + static_cast<std::ptrdiff_t>(at));
}
// Rounds the size up with zeros: 1030 bytes with a multiple of 512 become 1536, and an exact
// multiple stays as it is. `multiple` must not be 0.
void PadTo(Bytes& b, std::size_t multiple) {
  if (b.size() % multiple) b.resize(b.size() + multiple - b.size() % multiple);
}

}  // namespace

DbfBuilder::DbfBuilder(uint8_t version, std::vector<DbfField> fields)
    : version_(version), fields_(std::move(fields)) {}

DbfBuilder& DbfBuilder::Language(uint8_t id) {
  language_ = id;
  return *this;
}
DbfBuilder& DbfBuilder::TableFlags(uint8_t byte28) {
  flags_ = byte28;
  return *this;
}
// Joins the values in field order, each padded with blanks or cut to its field's length. Missing
// values become blanks and surplus ones are ignored, so each stored record fits the fields
// exactly.
DbfBuilder& DbfBuilder::Record(std::vector<std::string> values, bool deleted) {
  std::string record;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    std::string v = i < values.size() ? values[i] : std::string();
    v.resize(static_cast<std::size_t>(fields_[i].length), ' ');
    record += v;
  }
  records_.emplace_back(std::move(record), deleted);
  return *this;
}
// Sets the count the header claims without touching the records, so the two can disagree. Build()
// takes the real count while this member is negative; the two length setters below work the same
// way.
DbfBuilder& DbfBuilder::HeaderRecords(uint32_t count) {
  header_records_ = count;
  return *this;
}
DbfBuilder& DbfBuilder::HeaderLength(uint16_t length) {
  header_length_ = length;
  return *this;
}
DbfBuilder& DbfBuilder::RecordLength(uint16_t length) {
  record_length_ = length;
  return *this;
}

// Writes the header, one descriptor for each field, the 0x0D mark, the records and a closing 0x1A.
// Being const, it can be called again after more records are added.
Bytes DbfBuilder::Build() const {
  const std::size_t first = level7() ? 68 : 32;
  const std::size_t step = level7() ? 48 : 32;
  const bool vfp = version_ >= 0x30 && version_ <= 0x32;
  // Exactly the header's size, the 1 being the 0x0D mark. Two fields in a version 0x03 table give
  // 32 + 2 * 32 + 1 = 97 bytes.
  Bytes b(first + step * fields_.size() + 1 + (vfp ? 263 : 0), 0);
  b[0] = version_;
  b[1] = 125;
  b[2] = 1;
  b[3] = 1;
  // Starts at 1 for the deletion mark that precedes the fields of each record.
  uint32_t record_length = 1;
  for (const auto& f : fields_) record_length += static_cast<uint32_t>(f.length);
  Put32(
      b, 4,
      header_records_ >= 0 ? static_cast<uint32_t>(header_records_) : static_cast<uint32_t>(records_.size()));
  // b.size() is still the header's length here, as no record has been appended; this must stay
  // ahead of the record loop.
  Put16(b, 8, header_length_ >= 0 ? static_cast<uint32_t>(header_length_) : static_cast<uint32_t>(b.size()));
  Put16(b, 10, record_length_ >= 0 ? static_cast<uint32_t>(record_length_) : record_length);
  b[28] = flags_;
  b[29] = language_;
  std::size_t pos = first;
  // Byte 0 of a record is the deletion mark, so the first field begins at 1.
  uint32_t offset = 1;
  for (const auto& f : fields_) {
    if (level7()) {
      PutText(b, pos, f.name, 32);
      b[pos + 32] = static_cast<unsigned char>(f.type);
      b[pos + 33] = static_cast<unsigned char>(f.length);
      b[pos + 34] = static_cast<unsigned char>(f.decimals);
    } else {
      PutText(b, pos, f.name, 11);
      b[pos + 11] = static_cast<unsigned char>(f.type);
      Put32(b, pos + 12, offset);
      // Keeps the low byte alone: a C field of 300 bytes (0x012C) stores 44 here and 1 in the byte
      // after it.
      b[pos + 16] = static_cast<unsigned char>(f.length);
      // Long C fields keep the high byte of the length in the decimals byte.
      b[pos + 17] = static_cast<unsigned char>(f.type == 'C' && f.length > 255 ? f.length >> 8 : f.decimals);
      b[pos + 18] = f.flags;
    }
    offset += static_cast<uint32_t>(f.length);
    pos += step;
  }
  // `pos` has moved past the last descriptor. For versions 0x30 to 0x32 the 263 bytes after this
  // mark stay zero and still count as header.
  b[pos] = 0x0D;
  for (const auto& [record, deleted] : records_) {
    b.push_back(deleted ? '*' : ' ');
    b.insert(b.end(), record.begin(), record.end());
  }
  b.push_back(0x1A);
  return b;
}

// Starts the file with a header of at least 512 bytes, padded to whole blocks so that the first
// memo begins on a block boundary: with blocks of 64 it is block 8, with 1024 it is block 1. The
// kDbt3 layout uses 512 whatever the argument says. Add() and Build() divide by the block size, so
// they need it to be other than 0.
MemoBuilder::MemoBuilder(Layout layout, uint32_t block_size) : layout_(layout), block_size_(block_size) {
  bytes_.assign(512, 0);
  if (layout_ == Layout::kDbt4) Put16(bytes_, 20, block_size_);
  if (layout_ == Layout::kFpt) Put16BE(bytes_, 6, block_size_);
  if (layout_ == Layout::kDbt3) block_size_ = 512;
  PadTo(bytes_, block_size_ == 0 ? 1 : block_size_);
}

// Appends one memo and returns its block number, the value a table's memo field refers to. This
// relies on the size being a whole number of blocks on entry, which the final padding restores.
// With blocks of 512, a first kDbt3 memo of 600 bytes is block 1 and the next one is block 3.
uint32_t MemoBuilder::Add(const std::string& data) {
  const uint32_t block = static_cast<uint32_t>(bytes_.size() / block_size_);
  switch (layout_) {
    case Layout::kDbt3:
      // This layout stores no length; the two 0x1A bytes are what ends the text.
      bytes_.insert(bytes_.end(), data.begin(), data.end());
      bytes_.push_back(0x1A);
      bytes_.push_back(0x1A);
      break;
    case Layout::kDbt4: {
      const std::size_t at = bytes_.size();
      Put32(bytes_, at, 0x0008FFFF);
      // The length counts the 8 bytes of this block header too: 10 bytes of data store 18. The
      // kFpt case below stores 10.
      Put32(bytes_, at + 4, static_cast<uint32_t>(data.size() + 8));
      bytes_.insert(bytes_.end(), data.begin(), data.end());
      break;
    }
    case Layout::kFpt: {
      const std::size_t at = bytes_.size();
      Put32BE(bytes_, at, 1);
      Put32BE(bytes_, at + 4, static_cast<uint32_t>(data.size()));
      bytes_.insert(bytes_.end(), data.begin(), data.end());
      break;
    }
  }
  PadTo(bytes_, block_size_);
  return block;
}

Bytes MemoBuilder::Build() const {
  // Works on a copy, so memos can still be added after a Build(). The first four bytes receive the
  // number of the next free block.
  Bytes b = bytes_;
  const uint32_t next = static_cast<uint32_t>(b.size() / block_size_);
  if (layout_ == Layout::kFpt) {
    Put32BE(b, 0, next);
  } else {
    Put32(b, 0, next);
  }
  return b;
}

// Lays out four 512-byte pages of file header and tag table, then for each tag a 1024-byte header,
// its leaves and, if needed, a root. The tag table has room for 47 tags before it would reach the
// first tag's header. `leaf_capacity` must be at least 1, since the leaf loop advances by it.
Bytes BuildMdx(const std::vector<TagPlan>& tags, std::size_t leaf_capacity) {
  constexpr std::size_t kPage = 512;
  constexpr std::size_t kBlock = 1024;
  constexpr std::size_t kKey = 10;
  constexpr std::size_t kEntry = 16;  // pointer + key, a multiple of 4
  // A block has room for (1024 - 8) / 16 = 63 entries; the cap of 62 leaves the slot after the
  // last entry empty.
  leaf_capacity = std::min<std::size_t>(leaf_capacity, (kBlock - 8) / kEntry - 1);
  Bytes b(4 * kPage, 0);
  b[0] = 2;
  PutText(b, 4, "T", 16);
  Put16(b, 20, 2);
  Put16(b, 22, kBlock);
  b[24] = 1;
  b[25] = 0x30;
  b[26] = 32;
  Put16(b, 28, static_cast<uint32_t>(tags.size()));
  b[30] = static_cast<unsigned char>(tags.size() + 1);
  for (std::size_t t = 0; t < tags.size(); ++t) {
    const TagPlan& tag = tags[t];
    // Pointers count 512-byte pages although blocks are 1024 bytes, so neighbouring blocks are two
    // numbers apart: the first tag's header is page 4 and its first leaf page 6.
    const auto header_page = static_cast<uint32_t>(b.size() / kPage);
    const std::size_t entry = kPage + (t + 1) * 32;
    Put32(b, entry, header_page);
    PutText(b, entry + 4, tag.name, 11);
    b[entry + 15] = 0x10;
    b[entry + 19] = 0x02;
    b[entry + 20] = 'C';
    const std::size_t h = b.size();
    b.resize(h + kBlock, 0);
    b[h + 8] = static_cast<unsigned char>(0x10 | (tag.descending ? 0x08 : 0) | (tag.unique ? 0x40 : 0));
    b[h + 9] = 'C';
    Put16(b, h + 12, kKey);
    Put16(b, h + 14, static_cast<uint32_t>(leaf_capacity));
    Put16(b, h + 18, kEntry);
    PutText(b, h + 24, tag.key, 220);
    if (!tag.for_condition.empty()) {
      b[h + 245] = 1;
      PutText(b, h + 762, tag.for_condition, 220);
    }
    b[h + 246] = 1;
    std::vector<uint32_t> leaves;
    // The `i == 0` test gives a tag without records one empty leaf, so leaves.front() and
    // leaves.back() below exist. Five records with a capacity of 2 make leaves of 2, 2 and 1.
    for (std::size_t i = 0; i == 0 || i < tag.records.size(); i += leaf_capacity) {
      const std::size_t at = b.size();
      leaves.push_back(static_cast<uint32_t>(at / kPage));
      b.resize(at + kBlock, 0);
      const std::size_t n = std::min(leaf_capacity, tag.records.size() - std::min(i, tag.records.size()));
      Put32(b, at, static_cast<uint32_t>(n));
      for (std::size_t k = 0; k < n; ++k) {
        Put32(b, at + 8 + k * kEntry, tag.records[i + k]);
        // The key is just the entry's position as text, so the order of the records comes from the
        // plan and not from any field's value.
        PutText(b, at + 12 + k * kEntry, std::to_string(i + k), kKey);
      }
    }
    uint32_t root = leaves.front();
    if (leaves.size() > 1) {
      const std::size_t at = b.size();
      root = static_cast<uint32_t>(at / kPage);
      b.resize(at + kBlock, 0);
      // The count is one less than the children: three leaves store 2, and the third pointer
      // follows the counted entries. The keys between them stay zero.
      Put32(b, at, static_cast<uint32_t>(leaves.size() - 1));
      for (std::size_t k = 0; k < leaves.size(); ++k) Put32(b, at + 8 + k * kEntry, leaves[k]);
    }
    // Could not be written with the rest of the tag's header, as the root is placed after the
    // leaves. With a single leaf, that leaf is the root.
    Put32(b, h, root);
    Put32(b, h + 248, leaves.front());
    Put32(b, h + 252, leaves.back());
  }
  Put32(b, 32, static_cast<uint32_t>(b.size() / kPage));
  Put32(b, 36, static_cast<uint32_t>(b.size() / kPage));
  return b;
}

namespace {

constexpr std::size_t kNode = 512;

// A compact-index tree over (key, record) pairs, appended to `b`; returns the
// root node's offset. Keys are stored whole (no duplicate or trailing bytes
// shared), each entry packed in 4 bytes: 24 bits record, 4 + 4 bits counts.
uint32_t AppendCdxTree(Bytes& b, const std::vector<std::pair<std::string, uint32_t>>& entries,
                       std::size_t key_length, std::size_t leaf_capacity) {
  // Keeps the packed entries and the keys from meeting in the node: 488 bytes hold 40 entries with
  // 8-byte keys and 34 with 10-byte keys.
  leaf_capacity = std::min(leaf_capacity, (kNode - 24) / (4 + key_length));
  std::vector<uint32_t> leaves;
  // Rounds up, and gives an empty tree one leaf. The capacity must not be 0 here.
  const std::size_t count = std::max<std::size_t>(1, (entries.size() + leaf_capacity - 1) / leaf_capacity);
  // The leaves will lie one after another from the present end of `b`, so their offsets can be
  // worked out now; each leaf needs its right neighbour's before that one is written. Nothing else
  // may be appended until the leaf loop is done.
  for (std::size_t l = 0; l < count; ++l) leaves.push_back(static_cast<uint32_t>(b.size() + l * kNode));
  for (std::size_t l = 0; l < count; ++l) {
    const std::size_t at = b.size();
    b.resize(at + kNode, 0);
    const std::size_t from = l * leaf_capacity;
    const std::size_t n = std::min(leaf_capacity, entries.size() - std::min(from, entries.size()));
    // A lone leaf is also the root, so it carries both bits (0x03); otherwise it is marked as a
    // leaf only.
    Put16(b, at, count == 1 ? 0x03 : 0x02);
    Put16(b, at + 2, static_cast<uint32_t>(n));
    Put32(b, at + 4, l == 0 ? 0xFFFFFFFF : leaves[l - 1]);
    Put32(b, at + 8, l + 1 == count ? 0xFFFFFFFF : leaves[l + 1]);
    // The free bytes between entries and keys: five entries with 8-byte keys leave 488 - 5 * 12 =
    // 428.
    Put16(b, at + 12, static_cast<uint32_t>(kNode - 24 - n * (4 + key_length)));
    // From here the masks and bit widths of a packed entry: 24 bits of record number, then two
    // 4-bit counts, 4 bytes in all. They must agree with the way the loop below packs entries.
    Put32(b, at + 14, 0x00FFFFFF);
    b[at + 18] = 0x0F;
    b[at + 19] = 0x0F;
    b[at + 20] = 24;
    b[at + 21] = 4;
    b[at + 22] = 4;
    b[at + 23] = 4;
    // Entries fill the node from the front while keys fill it from the back, so the first key
    // takes the last `key_length` bytes.
    std::size_t key_at = at + kNode;
    for (std::size_t k = 0; k < n; ++k) {
      // Masking leaves both counts at 0, meaning that nothing of the key is shared or trimmed. In
      // the tag directory the number is a header's offset, which must fit the 24 bits as well.
      Put32(b, at + 24 + k * 4, entries[from + k].second & 0x00FFFFFF);
      key_at -= key_length;
      std::string key = entries[from + k].first;
      key.resize(key_length, ' ');
      PutText(b, key_at, key, key_length);
    }
  }
  if (count == 1) return leaves.front();
  const std::size_t at = b.size();
  b.resize(at + kNode, 0);
  Put16(b, at, 0x01);
  Put16(b, at + 2, static_cast<uint32_t>(count));
  Put32(b, at + 4, 0xFFFFFFFF);
  Put32(b, at + 8, 0xFFFFFFFF);
  for (std::size_t l = 0; l < count; ++l) {
    // A root entry is the key, a record number and the child's offset, the last two high byte
    // first, unlike the node's other numbers. The keys and record numbers are left zero. With
    // 8-byte keys 31 such entries fit the node.
    const std::size_t e = at + 12 + l * (key_length + 8);
    Put32BE(b, e + key_length, 0);
    Put32BE(b, e + key_length + 4, leaves[l]);
  }
  return static_cast<uint32_t>(at);
}

void WriteCdxHeader(Bytes& b, std::size_t at, uint32_t root, std::size_t key_length, uint8_t options,
                    bool descending, const std::string& key, const std::string& for_condition) {
  Put32(b, at, root);
  Put16(b, at + 12, static_cast<uint32_t>(key_length));
  b[at + 14] = options;
  b[at + 15] = 1;
  Put16(b, at + 502, descending ? 1 : 0);
  // Both stored lengths count a closing zero: the key NAME stores 5, and the condition then starts
  // 5 bytes after it, at 512 + 5. The two texts with their zeros must fit the header's second 512
  // bytes, or they would run into what follows.
  Put16(b, at + 504, static_cast<uint32_t>(key.size() + 1));
  Put16(b, at + 506, static_cast<uint32_t>(for_condition.size() + 1));
  Put16(b, at + 510, static_cast<uint32_t>(key.size() + 1));
  PutText(b, at + 512, key, key.size());
  PutText(b, at + 512 + key.size() + 1, for_condition, for_condition.size());
}

}  // namespace

// The file's first 1024 bytes are the header of a directory, itself a tree like those of the tags,
// that leads from each tag's name to the offset of its header. Names enter it in the order given,
// without sorting.
Bytes BuildCdx(const std::vector<TagPlan>& tags, std::size_t leaf_capacity) {
  constexpr std::size_t kKey = 8;
  Bytes b(1024, 0);
  // Tags first, so their header offsets are known for the directory.
  std::vector<std::pair<std::string, uint32_t>> directory;
  for (const TagPlan& tag : tags) {
    // The header's room is reserved before the tree is appended and filled afterwards, when the
    // root is known. The first tag has its header at 1024 and its first leaf at 2048.
    const std::size_t h = b.size();
    b.resize(h + 1024, 0);
    std::vector<std::pair<std::string, uint32_t>> entries;
    for (std::size_t i = 0; i < tag.records.size(); ++i)
      entries.emplace_back(std::to_string(i), tag.records[i]);
    const uint32_t root = AppendCdxTree(b, entries, kKey, leaf_capacity);
    const uint8_t options =
        static_cast<uint8_t>(0x60 | (tag.unique ? 0x01 : 0) | (tag.for_condition.empty() ? 0 : 0x08));
    WriteCdxHeader(b, h, root, kKey, options, tag.descending, tag.key, tag.for_condition);
    directory.emplace_back(tag.name, static_cast<uint32_t>(h));
  }
  // Tag names are padded or cut to 10 bytes, and the 40 asked for comes down to 34 entries a leaf.
  const uint32_t root = AppendCdxTree(b, directory, 10, 40);
  WriteCdxHeader(b, 0, root, 10, 0xE0, false, "", "");
  return b;
}

namespace {

// The key width shared by the four builders of single-index files below; their entry sizes follow
// from it.
constexpr std::size_t kStandaloneKey = 8;

// The tag's keys: as given, or its positions as ascending text.
std::vector<std::string> KeysOf(const TagPlan& tag, std::vector<std::string> keys) {
  // Given keys must match the records one for one, as the builders look up both by the same
  // position. The made-up ones are padded with zeros to keep text order equal to number order:
  // 00000009 comes before 00000010.
  if (!keys.empty()) return keys;
  for (std::size_t i = 0; i < tag.records.size(); ++i) {
    char key[24];
    std::snprintf(key, sizeof key, "%08zu", i);
    keys.emplace_back(key);
  }
  return keys;
}

// The tag's entries cut into pages of at most `per_page`, at least one.
std::vector<std::pair<std::size_t, std::size_t>> Pages(std::size_t entries, std::size_t per_page) {
  // Each pair is a first position and a count: five entries at two a page give (0, 2), (2, 2), (4,
  // 1), and none give (0, 0). `per_page` must be at least 1.
  std::vector<std::pair<std::size_t, std::size_t>> pages;
  for (std::size_t from = 0; from < entries || pages.empty(); from += per_page)
    pages.emplace_back(from, std::min(per_page, entries - std::min(from, entries)));
  return pages;
}

}  // namespace

// Page 0 is the header, the leaves follow from page 1, and a root comes last if there are several
// leaves. A page holds a 4-byte count and 16-byte entries, so `per_page` can be at most 31.
Bytes BuildNdx(const TagPlan& tag, std::size_t per_page) {
  constexpr std::size_t kPage = 512;
  constexpr std::size_t kEntry = kStandaloneKey + 8;
  const std::vector<std::string> keys = KeysOf(tag, {});
  const auto leaves = Pages(tag.records.size(), per_page);
  const bool two_levels = leaves.size() > 1;
  Bytes b((1 + leaves.size() + (two_levels ? 1 : 0)) * kPage, 0);
  for (std::size_t l = 0; l < leaves.size(); ++l) {
    const std::size_t at = (1 + l) * kPage;
    Put32(b, at, static_cast<uint32_t>(leaves[l].second));
    for (std::size_t k = 0; k < leaves[l].second; ++k) {
      const std::size_t i = leaves[l].first + k;
      // The entry's first 4 bytes, the child page, stay zero in a leaf; the record number follows,
      // then the key.
      Put32(b, at + 4 + k * kEntry + 4, tag.records[i]);
      PutText(b, at + 4 + k * kEntry + 8, keys[i], kStandaloneKey);
    }
  }
  uint32_t root = 1;
  if (two_levels) {
    root = static_cast<uint32_t>(1 + leaves.size());
    const std::size_t at = root * kPage;
    // Counts the keys and not the children: three leaves store 2. The last child is written
    // without a key, and each other child carries the highest key of its leaf.
    Put32(b, at, static_cast<uint32_t>(leaves.size() - 1));
    for (std::size_t l = 0; l < leaves.size(); ++l) {
      Put32(b, at + 4 + l * kEntry, static_cast<uint32_t>(1 + l));
      if (l + 1 < leaves.size())
        PutText(b, at + 4 + l * kEntry + 8, keys[leaves[l].first + leaves[l].second - 1], kStandaloneKey);
    }
  }
  Put32(b, 0, root);
  Put32(b, 4, static_cast<uint32_t>(b.size() / kPage));
  Put16(b, 12, kStandaloneKey);
  Put16(b, 14, static_cast<uint32_t>(per_page));
  Put16(b, 18, kEntry);
  b[23] = tag.unique ? 1 : 0;
  PutText(b, 24, tag.key, tag.key.size());
  return b;
}

// Unlike the other trees here, this one keeps some records in the root alone, so a walk must yield
// each root item between two leaves. Children are named by byte offset, not page number.
Bytes BuildNtx(const TagPlan& tag, std::size_t per_page, std::vector<std::string> given_keys) {
  constexpr std::size_t kPage = 1024;
  constexpr std::size_t kItem = kStandaloneKey + 8;
  const std::vector<std::string> keys = KeysOf(tag, std::move(given_keys));
  // Leaves of per_page entries with one entry between each two in the root:
  // a tree whose root items are entries too.
  std::vector<std::pair<std::size_t, std::size_t>> leaves;
  std::size_t from = 0;
  // Running the body once before the test gives an index without keys its one empty leaf.
  do {
    // Three keys at two a page would leave a separator with nothing after it, so the first leaf is
    // cut to one: key 0, separator 1, then a leaf with key 2.
    std::size_t n = std::min(per_page, keys.size() - from);
    // A separator always has a leaf after it.
    if (from + n + 1 == keys.size()) --n;
    leaves.emplace_back(from, n);
    from += n + 1;
  } while (from < keys.size());
  const bool two_levels = leaves.size() > 1;
  Bytes b((1 + leaves.size() + (two_levels ? 1 : 0)) * kPage, 0);
  // Items start after the count and per_page + 1 offsets of 2 bytes each, at 8 for two a page. The
  // root uses the same layout, so it can take at most per_page + 1 leaves.
  const std::size_t items = 2 + 2 * (per_page + 1);
  // Writes one page from pairs of child offset and key position. A position equal to keys.size()
  // stands for an item without a key; `count` leaves that closing item out, though its offset is
  // still written.
  const auto page = [&](std::size_t at, const std::vector<std::pair<uint32_t, std::size_t>>& entries,
                        std::size_t count) {
    Put16(b, at, static_cast<uint32_t>(count));
    for (std::size_t k = 0; k < entries.size(); ++k) {
      // Offsets in reverse, as writers need not keep them in page order.
      const std::size_t item = items + (entries.size() - 1 - k) * kItem;
      Put16(b, at + 2 + 2 * k, static_cast<uint32_t>(item));
      Put32(b, at + item, entries[k].first);
      if (entries[k].second < keys.size()) {
        Put32(b, at + item + 4, tag.records[entries[k].second]);
        PutText(b, at + item + 8, keys[entries[k].second], kStandaloneKey);
      }
    }
  };
  for (std::size_t l = 0; l < leaves.size(); ++l) {
    std::vector<std::pair<uint32_t, std::size_t>> entries;
    for (std::size_t k = 0; k < leaves[l].second; ++k) entries.emplace_back(0, leaves[l].first + k);
    entries.emplace_back(0, keys.size());  // the item after the last, childless
    page((1 + l) * kPage, entries, leaves[l].second);
  }
  uint32_t root = kPage;
  if (two_levels) {
    root = static_cast<uint32_t>((1 + leaves.size()) * kPage);
    std::vector<std::pair<uint32_t, std::size_t>> entries;
    for (std::size_t l = 0; l < leaves.size(); ++l) {
      // The position skipped between two leaves is the separator: with five keys at two a page it
      // is 2, between the leaves (0, 2) and (3, 2). The last child gets none.
      const std::size_t between = leaves[l].first + leaves[l].second;
      entries.emplace_back(static_cast<uint32_t>((1 + l) * kPage),
                           l + 1 < leaves.size() ? between : keys.size());
    }
    page(root, entries, leaves.size() - 1);
  }
  Put16(b, 0, 6);
  Put32(b, 4, root);
  Put16(b, 12, kItem);
  Put16(b, 14, kStandaloneKey);
  Put16(b, 18, static_cast<uint32_t>(per_page));
  Put16(b, 20, static_cast<uint32_t>(per_page / 2));
  PutText(b, 22, tag.key, tag.key.size());
  b[278] = tag.unique ? 1 : 0;
  b[280] = tag.descending ? 1 : 0;
  PutText(b, 282, tag.for_condition, tag.for_condition.size());
  return b;
}

// Similar in shape to the NDX layout, but an entry is the key followed by the record number, high
// byte first, and the root counts all its children. At 12 bytes an entry, a node takes up to 41.
Bytes BuildIdx(const TagPlan& tag, std::size_t per_page) {
  constexpr std::size_t kNodeSize = 512;
  constexpr std::size_t kEntry = kStandaloneKey + 4;
  const std::vector<std::string> keys = KeysOf(tag, {});
  const auto leaves = Pages(tag.records.size(), per_page);
  const bool two_levels = leaves.size() > 1;
  Bytes b((1 + leaves.size() + (two_levels ? 1 : 0)) * kNodeSize, 0);
  for (std::size_t l = 0; l < leaves.size(); ++l) {
    const std::size_t at = (1 + l) * kNodeSize;
    Put16(b, at, two_levels ? 0x02 : 0x03);
    Put16(b, at + 2, static_cast<uint32_t>(leaves[l].second));
    // Each leaf says it has no neighbours, even where there are several, so the leaves are joined
    // only through the root.
    Put32(b, at + 4, 0xFFFFFFFF);
    Put32(b, at + 8, 0xFFFFFFFF);
    for (std::size_t k = 0; k < leaves[l].second; ++k) {
      const std::size_t i = leaves[l].first + k;
      PutText(b, at + 12 + k * kEntry, keys[i], kStandaloneKey);
      Put32BE(b, at + 12 + k * kEntry + kStandaloneKey, tag.records[i]);
    }
  }
  uint32_t root = kNodeSize;
  if (two_levels) {
    root = static_cast<uint32_t>((1 + leaves.size()) * kNodeSize);
    Put16(b, root, 0x01);
    Put16(b, root + 2, static_cast<uint32_t>(leaves.size()));
    Put32(b, root + 4, 0xFFFFFFFF);
    Put32(b, root + 8, 0xFFFFFFFF);
    for (std::size_t l = 0; l < leaves.size(); ++l) {
      // Cannot go below zero: with two levels, each leaf holds at least one entry.
      const std::size_t last = leaves[l].first + leaves[l].second - 1;
      PutText(b, root + 12 + l * kEntry, keys[last], kStandaloneKey);
      Put32BE(b, root + 12 + l * kEntry + kStandaloneKey, static_cast<uint32_t>((1 + l) * kNodeSize));
    }
  }
  Put32(b, 0, root);
  Put32(b, 4, 0xFFFFFFFF);
  Put32(b, 8, static_cast<uint32_t>(b.size()));
  Put16(b, 12, kStandaloneKey);
  b[14] = static_cast<unsigned char>((tag.unique ? 0x01 : 0) | (tag.for_condition.empty() ? 0 : 0x08));
  PutText(b, 16, tag.key, tag.key.size());
  PutText(b, 236, tag.for_condition, tag.for_condition.size());
  return b;
}

// The same tree and header as one tag of BuildCdx, but with the header at offset 0 and no
// directory, so the option bits start from 0x20 instead of 0x60.
Bytes BuildCompactIdx(const TagPlan& tag, std::size_t per_page, std::vector<std::string> given_keys) {
  const std::vector<std::string> keys = KeysOf(tag, std::move(given_keys));
  std::vector<std::pair<std::string, uint32_t>> entries;
  for (std::size_t i = 0; i < tag.records.size(); ++i) entries.emplace_back(keys[i], tag.records[i]);
  Bytes b(1024, 0);
  const uint32_t root = AppendCdxTree(b, entries, kStandaloneKey, per_page);
  const uint8_t options =
      static_cast<uint8_t>(0x20 | (tag.unique ? 0x01 : 0) | (tag.for_condition.empty() ? 0 : 0x08));
  WriteCdxHeader(b, 0, root, kStandaloneKey, options, tag.descending, tag.key, tag.for_condition);
  return b;
}

std::unique_ptr<engine::TableSource> OpenDbf(const Bytes& dbf, std::map<std::string, Bytes> siblings,
                                             bool foxpro, const engine::OpenOptions& options) {
  // The table and its companions are handed over under one made-up path; nothing is written to
  // disk here.
  const std::string path = "/tables/t.dbf";
  return engine::dbase::OpenDbaseTable(engine::io::MemorySource(dbf, path),
                                       engine::io::MemorySiblings(path, std::move(siblings)), foxpro,
                                       options);
}

// Gives a value a text form for comparing. Data and decimals show just their kind, and a null
// looks the same as the text "null", so a test that cares must check those on the value itself.
std::string Show(const engine::Value& v) {
  using engine::ValueType;
  char buffer[64];
  auto date = [&](const engine::Date& d) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
    return std::string(buffer);
  };
  switch (v.type) {
    case ValueType::kNull: return "null";
    case ValueType::kText: return std::string(v.text);
    case ValueType::kInteger: return std::to_string(v.integer);
    // 17 significant digits tell any two different doubles apart, at the price of forms such as
    // 0.10000000000000001 for 0.1.
    case ValueType::kFloat: std::snprintf(buffer, sizeof buffer, "%.17g", v.real); return buffer;
    case ValueType::kLogical: return v.logical ? "T" : "F";
    case ValueType::kDate: return date(v.date);
    case ValueType::kTimestamp: return date(v.date) + "+" + std::to_string(v.milliseconds);
    case ValueType::kData: return "data";
    case ValueType::kTime: return "time " + std::to_string(v.milliseconds);
    case ValueType::kDecimal: return "decimal";
  }
  return "?";
}

// Returns the rows in the order the cursor yields them, through the given index or, with nullopt,
// without one. Show() makes a string of each value, so the rows stay valid after the cursor moves
// on.
std::vector<std::vector<std::string>> ReadAll(engine::TableSource& table, std::optional<std::size_t> index) {
  std::vector<std::vector<std::string>> rows;
  auto cursor = table.OpenCursor(index);
  while (cursor->Next()) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < table.columns().size(); ++c) row.push_back(Show(cursor->Get(c)));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace testing_support
