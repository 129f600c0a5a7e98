// Tiny dBASE-family files built in memory for tests and fuzz seeds: a table
// (.dbf), its memo file (.dbt, .fpt) and production index (.mdx, .cdx), so a
// test case is one row of a table of cases.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/open_options.h"
#include "engine/table_source.h"

namespace testing_support {

using Bytes = std::vector<unsigned char>;

struct DbfField {
  std::string name;
  char type = 'C';
  int length = 10;
  int decimals = 0;
  uint8_t flags = 0;  // Visual FoxPro field flags
};

class DbfBuilder {
 public:
  // Level-7 versions (0x04, 0x8C) get 48-byte descriptors.
  DbfBuilder(uint8_t version, std::vector<DbfField> fields);

  DbfBuilder& Language(uint8_t id);
  DbfBuilder& TableFlags(uint8_t byte28);
  // One record: each value is the field's stored bytes, padded with blanks to
  // the field's length (or cut to it).
  DbfBuilder& Record(std::vector<std::string> values, bool deleted = false);
  // Damage: header fields written as given instead of as computed.
  DbfBuilder& HeaderRecords(uint32_t count);
  DbfBuilder& HeaderLength(uint16_t length);
  DbfBuilder& RecordLength(uint16_t length);

  Bytes Build() const;

 private:
  bool level7() const { return (version_ & 0x07) == 4; }
  uint8_t version_;
  std::vector<DbfField> fields_;
  std::vector<std::pair<std::string, bool>> records_;
  uint8_t language_ = 0;
  uint8_t flags_ = 0;
  int64_t header_records_ = -1;
  int32_t header_length_ = -1;
  int32_t record_length_ = -1;
};

// Memo files. Add() returns the block number to store in the field.
class MemoBuilder {
 public:
  enum class Layout { kDbt3, kDbt4, kFpt };
  MemoBuilder(Layout layout, uint32_t block_size);
  uint32_t Add(const std::string& data);
  Bytes Build() const;

 private:
  Layout layout_;
  uint32_t block_size_;
  Bytes bytes_;
};

// One index tag: the record numbers of its leaf entries in key order.
struct TagPlan {
  TagPlan(std::string n, std::string k, std::vector<uint32_t> r, bool u = false, bool d = false,
          std::string f = {})
      : name(std::move(n)),
        key(std::move(k)),
        records(std::move(r)),
        unique(u),
        descending(d),
        for_condition(std::move(f)) {}
  std::string name;
  std::string key;  // key expression
  std::vector<uint32_t> records;
  bool unique = false;
  bool descending = false;
  std::string for_condition;
};

// A version-2 .mdx. Tags with more than `leaf_capacity` entries get an inner
// root page over several leaves.
Bytes BuildMdx(const std::vector<TagPlan>& tags, std::size_t leaf_capacity = 40);
// A .cdx with a tag directory; leaves hold uncompressed keys.
Bytes BuildCdx(const std::vector<TagPlan>& tags, std::size_t leaf_capacity = 40);

// Stand-alone index files of one tag, keys 8 bytes long: `keys` when given
// (one per record, in the tag's order), else the tag's positions as
// ascending text. Trees get a second level when they hold more entries than
// `per_page`.
Bytes BuildNdx(const TagPlan& tag, std::size_t per_page = 31);
Bytes BuildNtx(const TagPlan& tag, std::size_t per_page = 40, std::vector<std::string> keys = {});
Bytes BuildIdx(const TagPlan& tag, std::size_t per_page = 41);  // the FoxBASE+ layout
Bytes BuildCompactIdx(const TagPlan& tag, std::size_t per_page = 40, std::vector<std::string> keys = {});

// Opens `dbf` with `siblings` (extension with the dot -> bytes) through the
// in-memory file seam, as "/tables/t.dbf".
std::unique_ptr<engine::TableSource> OpenDbf(const Bytes& dbf, std::map<std::string, Bytes> siblings = {},
                                             bool foxpro = false, const engine::OpenOptions& options = {});

// Every live record of `cursor`, each value as a short text: "null", "data",
// the text itself, integers, "%.17g" reals, "T"/"F", "YYYY-MM-DD",
// "YYYY-MM-DD+ms".
std::vector<std::vector<std::string>> ReadAll(engine::TableSource& table,
                                              std::optional<std::size_t> index = std::nullopt);

std::string Show(const engine::Value& v);

}  // namespace testing_support
