/*
 * Lays out Paradox tables, index files and blob files byte by byte, and opens the result through
 * the engine's in-memory files. Value encoders make the fields, Record joins them, and Build
 * places the finished records in linked blocks behind a header. Blob data goes into an MbBuilder
 * first, because the locators it returns are needed for the blob fields. Encrypted and EncryptedMb
 * work on finished images, so they come last, before Open. Header numbers and block links are
 * little-endian, whereas the encoded numeric values are big-endian.
 */
#include "tests/support/px_builder.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/px_cipher.h"

namespace testing_support::px {
namespace {

// Writes in place without growing the buffer: the caller must have sized it to hold the value.
void Put16(Bytes& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

Bytes BigEndian(uint64_t v, std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[n - 1 - i] = static_cast<unsigned char>(v >> (8 * i));
  return out;
}

// For type 0x17 the size byte holds the decimals, so the length is fixed: one byte of sign and
// scale, then 32 digits packed two to a byte.
uint16_t StoredLength(const Field& f) { return f.type == 0x17 ? 17 : f.size; }

bool IsIndex(uint8_t type) { return type == 3 || type == 5 || type == 6 || type == 8; }

}  // namespace

// Sizes come first, then the header, then the blocks. The variable part is gathered in a buffer of
// its own because the header size, and with it the start of block 1, depends on its length.
Bytes Build(const FileSpec& s) {
  uint16_t record_size = 0;
  for (const Field& f : s.fields) record_size = static_cast<uint16_t>(record_size + StoredLength(f));
  const uint32_t block_size = s.block_kib * 1024u;
  const bool extended = s.version >= 5;
  const std::size_t n = s.fields.size();

  // The variable part of the header.
  Bytes var;
  for (const Field& f : s.fields) {
    var.push_back(f.type);
    var.push_back(f.size);
  }
  // A zeroed stretch lies between the descriptors and the names; three fields at version 12 give 4
  // + 12 + 261 = 277 bytes.
  var.resize(var.size() + 4 + 4 * n + (s.version >= 12 ? 261 : 79), 0);
  for (const Field& f : s.fields) {
    var.insert(var.end(), f.name.begin(), f.name.end());
    var.push_back(0);
  }
  if (extended) {
    for (std::size_t i = 0; i < n; ++i) {
      const uint16_t number = i < s.field_numbers.size() ? s.field_numbers[i] : static_cast<uint16_t>(i + 1);
      var.push_back(static_cast<unsigned char>(number));
      var.push_back(static_cast<unsigned char>(number >> 8));
    }
    const std::string sort_name = "ascii";
    var.insert(var.end(), sort_name.begin(), sort_name.end());
    var.push_back(0);
    if (IsIndex(s.file_type)) {
      var.insert(var.end(), s.index_name.begin(), s.index_name.end());
      var.push_back(0);
    }
  }
  const std::size_t fixed = extended ? 0x78 : 0x58;
  // Level 3 headers are compact; later ones take whole 2 KiB units.
  std::size_t header_size = fixed + var.size();
  // Rounds up: 520 bytes become 2048, and 2049 become 4096.
  if (extended) header_size = (header_size + 2047) / 2048 * 2048;

  // Six bytes of each block go to its two links and the last-record offset, so a 1 KiB block holds
  // (1024 - 6) / 100 = 10 records of 100 bytes. A record must fit in that room, since the result
  // is a divisor below.
  const uint32_t per_block = s.records_per_block != 0
                                 ? s.records_per_block
                                 : (record_size == 0 ? 1 : (block_size - 6) / record_size);
  const std::size_t groups = (s.records.size() + per_block - 1) / per_block;
  std::vector<uint16_t> chain = s.chain;
  if (chain.empty()) {
    for (std::size_t i = 0; i < groups; ++i) chain.push_back(static_cast<uint16_t>(i + 1));
  }
  // The file reaches as far as the highest number in the chain. A chain of 3, 1 gives three
  // blocks, with block 2 left zeroed and unlinked. Numbers start at 1, as 0 marks the end of a
  // chain.
  uint16_t blocks_in_file = 0;
  for (uint16_t c : chain) blocks_in_file = std::max(blocks_in_file, c);

  Bytes out(header_size + std::size_t{blocks_in_file} * block_size, 0);
  Put16(out, 0x00, record_size);
  Put16(out, 0x02, static_cast<uint16_t>(header_size));
  out[0x04] = s.file_type;
  out[0x05] = s.block_kib;
  // A test may give a count here that disagrees with the records really stored.
  Put32(out, 0x06, s.header_records.value_or(static_cast<uint32_t>(s.records.size())));
  Put16(out, 0x0A, static_cast<uint16_t>(chain.size()));
  Put16(out, 0x0C, blocks_in_file);
  Put16(out, 0x0E, chain.empty() ? 0 : chain.front());
  Put16(out, 0x10, chain.empty() ? 0 : chain.back());
  out[0x15] = s.first_indexed_field;
  Put16(out, 0x21, static_cast<uint16_t>(n));
  Put16(out, 0x23, s.key_fields);
  // From version 5 on, this place holds a fixed value and the encryption value moves to 0x5C.
  // Encrypted picks between the two places by the same version test.
  Put32(out, 0x25, extended ? 0xFF00FF00u : s.encryption);
  out[0x29] = s.sort_order;
  out[0x39] = s.version;
  Put16(out, 0x3E, s.encryption == 0 ? 0x0F1F : 0);
  out[0x55] = s.index_flags;
  if (extended) {
    out[0x56] = 0x20;
    Put16(out, 0x58, static_cast<uint16_t>(0x0100 | s.version));
    Put16(out, 0x5A, static_cast<uint16_t>(0x0100 | s.version));
    Put32(out, 0x5C, s.encryption);
    Put16(out, 0x64, static_cast<uint16_t>(n + 1));
    Put16(out, 0x6A, s.code_page);
  }
  std::memcpy(out.data() + fixed, var.data(), var.size());

  std::size_t next_record = 0;
  for (std::size_t g = 0; g < chain.size(); ++g) {
    // Records are dealt out in chain order, not file order: with a chain of 3, 1 the first ones
    // land in block 3.
    const std::size_t start = header_size + std::size_t{chain[g] - 1u} * block_size;
    // A chain longer than the records need gives 0 here, and the extra blocks stay linked but
    // empty.
    const std::size_t count =
        std::min<std::size_t>(per_block, s.records.size() - std::min(next_record, s.records.size()));
    Put16(out, start, g + 1 < chain.size() ? chain[g + 1] : 0);
    Put16(out, start + 2, g > 0 ? chain[g - 1] : 0);
    // The offset of the last record from the first, not a count: three records of 20 bytes give
    // 40, one gives 0, and an empty block gives -20.
    const int last = count == 0 ? -record_size : static_cast<int>((count - 1) * record_size);
    Put16(out, start + 4, static_cast<uint16_t>(static_cast<int16_t>(last)));
    for (std::size_t r = 0; r < count; ++r) {
      const Bytes& rec = s.records[next_record + r];
      // The copy below takes the record's own length, so a wrong size would run into the next slot
      // or leave a gap.
      if (rec.size() != record_size) throw std::logic_error("record of the wrong size");
      std::memcpy(out.data() + start + 6 + r * record_size, rec.data(), rec.size());
    }
    next_record += count;
  }
  return out;
}

Bytes Record(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Blank(std::size_t n) { return Bytes(n, 0); }

// Longer text is cut and shorter text is padded with zeros; text that fills the field has no
// terminator.
Bytes Alpha(std::string_view text, std::size_t size) {
  Bytes out(size, 0);
  std::memcpy(out.data(), text.data(), std::min(size, text.size()));
  return out;
}

// Flipping the sign bit makes the bytes sort as the numbers do: -1 becomes 7F FF and 1 becomes 80
// 01. The lowest value, -32768, comes out as all zeros, the same bytes as a blank.
Bytes Short(int16_t v) { return BigEndian(static_cast<uint16_t>(v) ^ 0x8000u, 2); }
Bytes Long(int32_t v) { return BigEndian(static_cast<uint32_t>(v) ^ 0x80000000u, 4); }

Bytes Double(double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  // Negative numbers have all their bits inverted, so that a larger magnitude sorts lower; others
  // only gain the top bit. Thus 1.0 starts with BF F0 and -1.0 with 40 0F.
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  return BigEndian(bits, 8);
}

// Years are counted from March, which puts the leap day at the end. For 0001-01-01 the year
// becomes 0 and the day of the year (153 * 10 + 2) / 5 = 306, so the result is 306 - 719468 +
// 719163 = 1.
int32_t DayNumber(int y, int m, int d) {
  // Days since 1970-01-01 (civil), then shifted so that 0001-01-01 is day 1.
  y -= m <= 2 ? 1 : 0;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 719163;
}

Bytes DateOf(int year, int month, int day) { return Long(DayNumber(year, month, day)); }
Bytes TimeOf(int32_t ms) { return Long(ms); }
Bytes TimestampOf(double ms) { return Double(ms); }
Bytes Logical(bool v) { return Bytes{static_cast<unsigned char>(v ? 0x81 : 0x80)}; }

Bytes Bcd(bool negative, std::string_view digits, uint8_t decimals) {
  if (digits.size() != 32) throw std::logic_error("a BCD value has 32 digits");
  Bytes out(17, 0);
  // The sign and the number of decimals share this byte: with two decimals it is C2 for a positive
  // value and 42 for a negative one.
  out[0] = static_cast<unsigned char>((negative ? 0x40 : 0xC0) | decimals);
  for (std::size_t i = 0; i < 16; ++i) {
    unsigned hi = static_cast<unsigned>(digits[2 * i] - '0');
    unsigned lo = static_cast<unsigned>(digits[2 * i + 1] - '0');
    // Negative values store each digit's complement, so the pair 12 becomes ED. The decimals in
    // the first byte are not complemented.
    if (negative) {
      hi ^= 0xF;
      lo ^= 0xF;
    }
    out[1 + i] = static_cast<unsigned char>((hi << 4) | lo);
  }
  return out;
}

// The last ten bytes are fixed and little-endian; what comes before them holds the leader, cut or
// zero-padded. The size must be at least 10, and exactly 10 leaves no room for a leader.
Bytes BlobField(std::size_t size, std::string_view leader, uint32_t locator, uint32_t length, uint16_t mod) {
  Bytes out(size, 0);
  std::memcpy(out.data(), leader.data(), std::min(leader.size(), size - 10));
  Put32(out, size - 10, locator);
  Put32(out, size - 6, length);
  Put16(out, size - 2, mod);
  return out;
}

// The header fills a whole 4 KiB block and later blocks grow in the same unit. Block offsets
// therefore have a zero low byte, which the locators use for an entry number.
MbBuilder::MbBuilder() : bytes_(4096, 0) {
  bytes_[1] = 1;
  Put16(bytes_, 0x0B, 0x1000);
  Put16(bytes_, 0x0D, 0x1000);
  bytes_[0x10] = 0x10;
  Put16(bytes_, 0x11, 0x0040);
  Put16(bytes_, 0x13, 0x0800);
}

uint32_t MbBuilder::AddSingle(std::string_view data, uint16_t mod) {
  const std::size_t at = bytes_.size();
  // Nine bytes of block header come before the data, so 4087 bytes still fit one unit while 5000
  // take two.
  const std::size_t units = (9 + data.size() + 4095) / 4096;
  bytes_.resize(at + units * 4096, 0);
  bytes_[at] = 2;
  Put16(bytes_, at + 1, static_cast<uint16_t>(units));
  Put32(bytes_, at + 3, static_cast<uint32_t>(data.size()));
  Put16(bytes_, at + 7, mod);
  std::memcpy(bytes_.data() + at + 9, data.data(), data.size());
  // A low byte of FF marks a blob that has its block to itself; the first one added to a new file
  // gets 0x10FF.
  return static_cast<uint32_t>(at) | 0xFF;
}

std::vector<uint32_t> MbBuilder::AddSuballocated(const std::vector<std::string>& blobs, uint16_t mod) {
  const std::size_t at = bytes_.size();
  bytes_.resize(at + 4096, 0);
  bytes_[at] = 3;
  Put16(bytes_, at + 1, 1);
  // The entry table takes 12 + 64 * 5 = 332 bytes, and the data starts at the next multiple of 16,
  // which is 336.
  std::size_t data = 0x150;
  std::vector<uint32_t> locators;
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    // Entries are filled from the last one down, so the first blob gets number 63 and, in the
    // first block after the header, locator 0x103F. The table has room for 64 blobs.
    const std::size_t index = 63 - i;
    const std::string& b = blobs[i];
    const std::size_t units = (b.size() + 15) / 16;
    if (b.empty() || data + units * 16 > 4096)
      throw std::logic_error("blob does not fit a suballocated block");
    const std::size_t entry = at + 12 + 5 * index;
    bytes_[entry] = static_cast<unsigned char>(data / 16);
    bytes_[entry + 1] = static_cast<unsigned char>(units);
    Put16(bytes_, entry + 2, mod);
    // Bytes used in the last 16-byte unit, from 1 to 16: a blob of 20 bytes takes two units and
    // stores 4. An empty blob has no such value and is refused above.
    bytes_[entry + 4] = static_cast<unsigned char>(b.size() - (units - 1) * 16);
    std::memcpy(bytes_.data() + at + data, b.data(), b.size());
    data += units * 16;
    locators.push_back(static_cast<uint32_t>(at) | static_cast<uint32_t>(index));
  }
  return locators;
}

std::unique_ptr<engine::TableSource> Open(const Bytes& db, std::map<std::string, Bytes> companions,
                                          const engine::OpenOptions& options) {
  // The table is listed among its own companions too, replacing an entry of that name given by the
  // caller.
  companions[".DB"] = db;
  return engine::paradox::OpenParadoxTable(engine::io::MemorySource(db, "/mem/T.DB"),
                                           engine::io::MemorySiblings("/mem/T.DB", std::move(companions)),
                                           options);
}

engine::OpenOptions WithPassword(std::string_view password) {
  auto p = std::make_shared<base::Password>();
  for (const char c : password) p->Append(static_cast<unsigned char>(c));
  engine::OpenOptions options;
  options.password = std::move(p);
  return options;
}

namespace {

uint32_t KeyOf(std::string_view password) {
  return engine::paradox::PasswordChecksum(
      {reinterpret_cast<const unsigned char*>(password.data()), password.size()});
}

}  // namespace

// Expects an image laid out as Build does it: header size, block size and version are read back
// from its bytes. The file is taken by value, so the caller's plain copy stays usable.
Bytes Encrypted(Bytes file, std::string_view password) {
  const uint32_t key = KeyOf(password);
  const uint16_t header_size = static_cast<uint16_t>(file[2] | file[3] << 8);
  const bool extended = file[0x39] >= 5;
  Put32(file, extended ? 0x5C : 0x25, key);
  // Build leaves this field zero as well when its spec has an encryption value.
  Put16(file, 0x3E, 0);
  engine::paradox::Cipher::ForBlocks(key, header_size, file[5] * 1024u).Encipher(file);
  return file;
}

Bytes EncryptedMb(Bytes mb, std::string_view password) {
  engine::paradox::Cipher::ForBlobFile(KeyOf(password)).Encipher(mb);
  return mb;
}

// Starts at the cursor's present place and uses it up; a planted or real read error passes through
// to the caller.
std::vector<std::string> Column(engine::Cursor& cursor, std::size_t column) {
  std::vector<std::string> out;
  while (cursor.Next()) out.push_back(Show(cursor.Get(column)));
  return out;
}

std::string Show(const engine::Value& v) {
  using engine::ValueType;
  char buf[64];
  switch (v.type) {
    case ValueType::kNull: return "null";
    case ValueType::kText: return "'" + std::string(v.text) + "'";
    case ValueType::kInteger: return std::to_string(v.integer);
    // Seventeen significant digits tell any two different doubles apart, at the price of 0.1
    // showing as 0.10000000000000001.
    case ValueType::kFloat: std::snprintf(buf, sizeof buf, "%.17g", v.real); return buf;
    case ValueType::kDecimal: {
      std::string s = v.decimal.negative ? "-" : "";
      for (int i = 0; i < v.decimal.count; ++i) {
        // The point goes in front of the last `scale` digits: 1, 5 with scale 1 gives 1.5. With as
        // many decimals as digits no zero is put before the point, and scale 0 adds no point.
        if (i == v.decimal.count - v.decimal.scale) s += '.';
        const int d = v.decimal.digits[i];
        s += d < 10 ? static_cast<char>('0' + d) : '?';
      }
      return s;
    }
    case ValueType::kLogical: return v.logical ? "true" : "false";
    case ValueType::kDate:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", v.date.year, v.date.month, v.date.day);
      return buf;
    case ValueType::kTime:
      // Splits milliseconds since midnight: 3723004 gives 01:02:03.004.
      std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%03u", v.milliseconds / 3600000,
                    v.milliseconds / 60000 % 60, v.milliseconds / 1000 % 60, v.milliseconds % 1000);
      return buf;
    case ValueType::kTimestamp:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02u:%02u:%02u.%03u", v.date.year, v.date.month,
                    v.date.day, v.milliseconds / 3600000, v.milliseconds / 60000 % 60,
                    v.milliseconds / 1000 % 60, v.milliseconds % 1000);
      return buf;
    case ValueType::kData: return "data";
  }
  return "?";
}

}  // namespace testing_support::px
