// Builds small Paradox files in memory for tests and fuzz seeds: .db tables,
// .Xnn/.XGn index files (tables of index entries), .mb blob files, and the value
// encodings that go into their records.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/open_options.h"
#include "engine/table_source.h"

namespace testing_support::px {

using Bytes = std::vector<unsigned char>;

struct Field {
  uint8_t type = 0;
  uint8_t size = 0;  // the descriptor's size byte (decimals for BCD)
  std::string name;
};

struct FileSpec {
  uint8_t version = 12;   // 3 (3.0), 4 (3.5), 9 (4.x), 11 (5.x), 12 (7.x)
  uint8_t file_type = 2;  // 0 keyed, 2 unkeyed; 3/5 .Xnn, 6/8 .XGn
  uint16_t key_fields = 0;
  uint8_t block_kib = 1;
  uint16_t code_page = 1252;
  uint8_t sort_order = 0x4C;
  uint32_t encryption = 0;
  std::vector<Field> fields;
  std::vector<Bytes> records;              // each exactly the record size
  uint32_t records_per_block = 0;          // 0: as many as fit
  std::vector<uint16_t> chain;             // block numbers in chain order; empty: 1, 2, 3...
  std::optional<uint32_t> header_records;  // the count written to the header
  // Index files only.
  uint8_t first_indexed_field = 0;
  uint8_t index_flags = 0;
  std::vector<uint16_t> field_numbers;  // empty: 1..n
  std::string index_name;
};

Bytes Build(const FileSpec& spec);

// Record helpers: the parts, concatenated.
Bytes Record(std::initializer_list<Bytes> parts);

// Value encodings (big-endian, top bit flipped; all-zero is blank).
Bytes Blank(std::size_t n);
Bytes Alpha(std::string_view text, std::size_t size);
Bytes Short(int16_t v);
Bytes Long(int32_t v);
Bytes Double(double v);
Bytes DateOf(int year, int month, int day);  // day 1 = 0001-01-01
int32_t DayNumber(int year, int month, int day);
Bytes TimeOf(int32_t ms);
Bytes TimestampOf(double ms);
Bytes Logical(bool v);
// `digits`: 32 decimal digits as text, the last `decimals` of them the fraction.
Bytes Bcd(bool negative, std::string_view digits, uint8_t decimals);
// A blob field of `size` bytes: leader, then locator, length and modification number.
Bytes BlobField(std::size_t size, std::string_view leader, uint32_t locator, uint32_t length,
                uint16_t mod = 1);

// A .mb file: its header block, then blobs in single-blob or suballocated blocks.
class MbBuilder {
 public:
  MbBuilder();
  // Returns the locator to store in the record.
  uint32_t AddSingle(std::string_view data, uint16_t mod = 1);
  // One suballocated block holding `blobs` (each under 2 KiB); returns their locators.
  std::vector<uint32_t> AddSuballocated(const std::vector<std::string>& blobs, uint16_t mod = 1);
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Opens `db` as /mem/T.DB with its companions (extension -> bytes) beside it.
std::unique_ptr<engine::TableSource> Open(const Bytes& db, std::map<std::string, Bytes> companions = {},
                                          const engine::OpenOptions& options = {});

// Opening options that give `password`'s bytes.
engine::OpenOptions WithPassword(std::string_view password);

// A built .db or .X* file as an encrypting writer leaves it: the check value
// of `password` in its header, its blocks scrambled.
Bytes Encrypted(Bytes file, std::string_view password);
// A .mb scrambled whole with `password`'s key.
Bytes EncryptedMb(Bytes mb, std::string_view password);

// Every record of `cursor`, as the values of column `column` rendered by Show.
std::vector<std::string> Column(engine::Cursor& cursor, std::size_t column);

// A short text for a value: "null", "'text'", "12", "1.5", "2001-02-03", ...
std::string Show(const engine::Value& v);

}  // namespace testing_support::px
