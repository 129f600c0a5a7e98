#include "engine/paradox/px_secondary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <span>

#include "engine/paradox/px_errors.h"
#include "engine/paradox/px_values.h"

namespace engine::paradox {
namespace {

struct Candidate {
  std::string extension;
  bool composite = false;
  unsigned number = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ".X0C" -> single 12, ".XG3" -> composite 3; the extensions come upper-cased.
std::optional<Candidate> ParseExtension(const std::string& ext) {
  if (ext.size() == 4 && ext[0] == '.' && ext[1] == 'X') {
    if (ext[2] == 'G' && HexDigit(ext[3]) >= 0)
      return Candidate{ext, true, static_cast<unsigned>(HexDigit(ext[3]))};
    const int hi = HexDigit(ext[2]);
    const int lo = HexDigit(ext[3]);
    if (hi >= 0 && lo >= 0) return Candidate{ext, false, static_cast<unsigned>(hi * 16 + lo)};
  }
  return std::nullopt;
}

// Case folding of a case-insensitive index's Alpha keys. The language driver
// stores the keys upper-cased; folding both sides the same way (idempotently)
// matches an entry with its record whether or not the driver folded a letter.
using Fold = unsigned char (*)(unsigned char);

unsigned char FoldAnsi(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0) return static_cast<unsigned char>(c - 0x20);
  return c;
}

unsigned char FoldCp866(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xA0 && c <= 0xAF) return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x50);
  if (c == 0xF1) return 0xF0;
  return c;
}

unsigned char NoFold(unsigned char c) { return c; }

bool SameField(const FieldSpec& table_field, const FieldSpec& index_field) {
  return table_field.type == index_field.type && table_field.length == index_field.length;
}

// Compares two stored values of one field. Alpha values end at their first NUL
// (bytes after it are leftovers), so they compare as if zero-padded.
int CompareField(const unsigned char* a, const unsigned char* b, const FieldSpec& f, Fold fold) {
  // The same bytes are the same value however the field compares, and most
  // comparisons here are of an entry with its own record.
  const int bytes = std::memcmp(a, b, f.length);
  if (bytes == 0) return 0;
  if (f.type != field_type::kAlpha) return bytes < 0 ? -1 : 1;
  bool a_ended = false;
  bool b_ended = false;
  for (uint16_t i = 0; i < f.length; ++i) {
    a_ended = a_ended || a[i] == 0;
    b_ended = b_ended || b[i] == 0;
    const unsigned char x = a_ended ? 0 : fold(a[i]);
    const unsigned char y = b_ended ? 0 : fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// The primary key of a record and of an index entry share the layout of the
// table's first key fields.
int CompareKey(const unsigned char* a, const unsigned char* b, std::span<const FieldSpec> key, Fold fold) {
  for (const FieldSpec& f : key) {
    const int c = CompareField(a + f.offset, b + f.offset, f, fold);
    if (c != 0) return c;
  }
  return 0;
}

// The hash of a key as CompareKey sees it: Alpha fields up to their first NUL,
// folded; keys that compare equal hash alike.
uint64_t HashKey(const unsigned char* base, std::span<const FieldSpec> key, Fold fold) {
  uint64_t h = 0xcbf29ce484222325u;
  for (const FieldSpec& f : key) {
    const unsigned char* p = base + f.offset;
    if (f.type != field_type::kAlpha) {
      for (uint16_t i = 0; i < f.length; ++i) h = (h ^ p[i]) * 0x100000001b3u;
    } else {
      for (uint16_t i = 0; i < f.length && p[i] != 0; ++i) h = (h ^ fold(p[i])) * 0x100000001b3u;
    }
    h = (h ^ 0x100) * 0x100000001b3u;  // ends the field
  }
  // Mixes every byte into the high half, which the key table works with.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  return h;
}

// Runs task(i) for every i below `count`: on the lent threads, else here.
void ForEach(const ParallelFor& parallel, std::size_t count, const std::function<void(std::size_t)>& task) {
  if (parallel && count > 1) {
    parallel(count, task);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) task(i);
}

// Records a task of the lent threads takes on at a time.
constexpr std::size_t kRecordsPerTask = 16384;
// Index entries a lookup task takes: fewer, as their lookups cost the most
// and the last tasks keep only a few threads busy.
constexpr std::size_t kEntriesPerTask = 4096;

// The records by primary key, for finding an index entry's record in one probe
// instead of a search over the whole table. Among records of equal keys the
// first in chain order is kept, as a search of the records sorted by key finds.
// With threads the table is made of parts, each of the records whose hashes'
// top bits name it, filled by a task of its own in chain order.
class KeyTable {
 public:
  KeyTable(const unsigned char* table, std::span<const uint32_t> offsets, std::span<const FieldSpec> key,
           Fold fold, const ParallelFor& parallel)
      : table_(table), key_(key), fold_(fold) {
    const std::size_t n = offsets.size();
    if (!parallel || n < 4 * kRecordsPerTask) {
      Shape({n});
      Clear(0);
      for (const uint32_t offset : offsets) Insert(offset, CodeAt(offset));
      return;
    }
    part_shift_ = 32 - kPartBits;
    const std::size_t parts = std::size_t{1} << kPartBits;
    const std::size_t tasks = (n + kRecordsPerTask - 1) / kRecordsPerTask;
    auto task_records = [&](std::size_t t, auto&& each) {
      for (std::size_t r = t * kRecordsPerTask; r < std::min(n, (t + 1) * kRecordsPerTask); ++r)
        each(offsets[r]);
    };
    // How many of each task's records fall in each part. The keys are hashed
    // twice, here and below, rather than held: reading the records again in
    // file order costs less than memory of its own for every record.
    std::vector<std::vector<uint32_t>> counts(tasks, std::vector<uint32_t>(parts, 0));
    ForEach(parallel, tasks, [&](std::size_t t) {
      task_records(t, [&](uint32_t offset) { ++counts[t][PartOf(CodeAt(offset))]; });
    });
    std::vector<std::size_t> sizes(parts, 0);
    for (const auto& c : counts) {
      for (std::size_t p = 0; p < parts; ++p) sizes[p] += c[p];
    }
    std::vector<std::size_t> starts(parts + 1, 0);
    for (std::size_t p = 0; p < parts; ++p) starts[p + 1] = starts[p] + sizes[p];
    std::vector<std::vector<std::size_t>> at(tasks, std::vector<std::size_t>(parts));
    for (std::size_t p = 0, next = 0; p < parts; ++p) {
      next = starts[p];
      for (std::size_t t = 0; t < tasks; ++t) {
        at[t][p] = next;
        next += counts[t][p];
      }
    }
    // The records' offsets and codes sorted by part, in chain order within
    // each, so that each part's task reads its own in a row. Left unset here
    // and first written by the tasks: the system's fresh pages come at once
    // on every thread, not one by one.
    const auto by_part = std::make_unique_for_overwrite<uint64_t[]>(n);
    ForEach(parallel, tasks, [&](std::size_t t) {
      task_records(t, [&](uint32_t offset) {
        const uint32_t code = CodeAt(offset);
        by_part[at[t][PartOf(code)]++] = uint64_t{offset} << 32 | code;
      });
    });
    Shape(sizes);
    ForEach(parallel, parts, [&](std::size_t p) {
      Clear(p);
      for (std::size_t k = starts[p]; k < starts[p + 1]; ++k)
        Insert(static_cast<uint32_t>(by_part[k] >> 32), static_cast<uint32_t>(by_part[k]));
    });
  }

  uint64_t Hash(const unsigned char* key) const { return HashKey(key, key_, fold_); }

  // Asks for what Find(h) reads first, ahead of time: its slot, then the
  // bytes [begin, end) of the record it will compare, every cache line of
  // them: that of the first slot whose code matches, as the slots next to
  // the first are most often in the same line.
  void FetchSlot(uint64_t h) const { __builtin_prefetch(&slots_[SlotOf(CodeOf(h))]); }
  void FetchRecord(uint64_t h, uint32_t begin, uint32_t end) const {
    const uint32_t code = CodeOf(h);
    const Part& part = parts_[PartOf(code)];
    std::size_t i = code & part.mask;
    while (slots_[part.base + i].offset != 0 && slots_[part.base + i].code != code) i = (i + 1) & part.mask;
    const uint32_t offset = slots_[part.base + i].offset;
    if (offset == 0) return;
    const auto first = reinterpret_cast<uintptr_t>(table_ + offset + begin) & ~uintptr_t{63};
    const auto last = reinterpret_cast<uintptr_t>(table_ + offset + end);
    for (uintptr_t line = first; line < last; line += 64)
      __builtin_prefetch(reinterpret_cast<const void*>(line));
  }

  // The file offset of the record whose key, hashed to `h`, equals `key`; 0 when none.
  uint32_t Find(const unsigned char* key, uint64_t h) const {
    const uint32_t code = CodeOf(h);
    const Part& part = parts_[PartOf(code)];
    for (std::size_t i = code & part.mask; slots_[part.base + i].offset != 0; i = (i + 1) & part.mask) {
      if (Same(slots_[part.base + i], code, key)) return slots_[part.base + i].offset;
    }
    return 0;
  }

 private:
  static constexpr unsigned kPartBits = 8;

  struct Slot {
    uint32_t offset;  // of the record in the file, never 0 (the header is there); 0 is a free slot
    uint32_t code;    // the key's, so most other keys need no read
  };
  // A part's slots: slots_[base, base + mask].
  struct Part {
    std::size_t base = 0;
    std::size_t mask = 0;
  };

  // Slots for parts of `sizes` records, each at most half full; each part
  // is cleared before it is filled.
  void Shape(const std::vector<std::size_t>& sizes) {
    std::size_t total = 0;
    for (const std::size_t size : sizes) {
      std::size_t capacity = 16;
      while (capacity < size * 2) capacity *= 2;
      parts_.push_back({total, capacity - 1});
      total += capacity;
    }
    slots_ = std::make_unique_for_overwrite<Slot[]>(total);
  }
  void Clear(std::size_t part) {
    std::fill_n(slots_.get() + parts_[part].base, parts_[part].mask + 1, Slot{0, 0});
  }

  // A key's code: the high half of its hash. Its top bits name the part,
  // its low bits the slot in the part, and all of it is kept in the slot.
  static uint32_t CodeOf(uint64_t h) { return static_cast<uint32_t>(h >> 32); }
  uint32_t CodeAt(uint32_t offset) const { return CodeOf(HashKey(table_ + offset, key_, fold_)); }
  std::size_t PartOf(uint32_t code) const { return part_shift_ == 32 ? 0 : code >> part_shift_; }
  std::size_t SlotOf(uint32_t code) const {
    const Part& part = parts_[PartOf(code)];
    return part.base + (code & part.mask);
  }

  // Keeps the first record of each key.
  void Insert(uint32_t offset, uint32_t code) {
    const unsigned char* record = table_ + offset;
    const Part& part = parts_[PartOf(code)];
    std::size_t i = code & part.mask;
    while (slots_[part.base + i].offset != 0 && !Same(slots_[part.base + i], code, record))
      i = (i + 1) & part.mask;
    if (slots_[part.base + i].offset == 0) slots_[part.base + i] = {offset, code};
  }

  bool Same(const Slot& slot, uint32_t code, const unsigned char* key) const {
    return slot.code == code && CompareKey(table_ + slot.offset, key, key_, fold_) == 0;
  }

  const unsigned char* table_;
  std::span<const FieldSpec> key_;
  Fold fold_;
  unsigned part_shift_ = 32;  // 32: one part
  std::vector<Part> parts_;
  std::unique_ptr<Slot[]> slots_;
};

// The table's records, addressable by ordinal, block and slot.
struct RecordMap {
  std::unique_ptr<uint32_t[]> offsets;  // by ordinal in chain order, first written on the threads
  std::vector<uint32_t> first_ordinal;  // by block number, of a block on the chain
  std::vector<int32_t> chain_position;  // by block number, -1 when off the chain

  RecordMap(const TableData& t, const ParallelFor& parallel)
      : offsets(std::make_unique_for_overwrite<uint32_t[]>(t.chain.records)),
        first_ordinal(0x10000, 0),
        chain_position(0x10000, -1),
        chain(t.chain),
        header_size(t.header.header_size),
        block_size(t.header.block_size),
        record_size(t.header.record_size) {
    const std::size_t blocks = chain.blocks.size();
    for (std::size_t b = 0; b < blocks; ++b) {
      first_ordinal[chain.blocks[b].number] = static_cast<uint32_t>(chain.first_ordinals[b]);
      chain_position[chain.blocks[b].number] = static_cast<int32_t>(b);
    }
    // The offsets filled by blocks on the threads, each task's records about
    // as many as a key table's task takes.
    const std::size_t per_task =
        std::max<std::size_t>(1, kRecordsPerTask * blocks / std::max<uint64_t>(1, chain.records));
    ForEach(parallel, (blocks + per_task - 1) / per_task, [&](std::size_t task) {
      for (std::size_t b = task * per_task; b < std::min(blocks, (task + 1) * per_task); ++b) {
        const DataBlock& block = chain.blocks[b];
        uint32_t* out = offsets.get() + chain.first_ordinals[b];
        for (uint32_t s = 0; s < block.count; ++s) out[s] = block.first_record + s * record_size;
      }
    });
  }

  std::size_t records() const { return static_cast<std::size_t>(chain.records); }
  std::span<const uint32_t> Offsets() const { return {offsets.get(), records()}; }

  // The ordinal of the record at `offset`, one of `offsets`: one read of a
  // small table, as lookups ask it for records all over the file.
  uint32_t OrdinalOf(uint32_t offset) const {
    const uint32_t number = (offset - header_size) / block_size + 1;
    const uint32_t first_record = header_size + (number - 1) * block_size + 6;
    return first_ordinal[number] + (offset - first_record) / record_size;
  }

  const Chain& chain;
  uint32_t header_size = 0;
  uint32_t block_size = 1;
  uint32_t record_size = 1;
};

// An index entry on its way to its lookup, and its key's hash when the
// lookup is by primary key.
struct Entry {
  const unsigned char* bytes = nullptr;
  uint64_t hash = 0;
};

// Finds the table record an index entry leads back to: by the primary key a
// maintained index of a keyed table copies, else by block and offset, then by
// tuple number. The record must carry the entry's indexed values.
class RecordFinder {
 public:
  // `records` are the table file's bytes, plain.
  RecordFinder(const TableData& table, const unsigned char* records, const Header& index,
               const std::vector<uint16_t>& fields, bool maintained, const ParallelFor& parallel)
      : table_(table),
        parallel_(parallel),
        index_fields_(index.fields),
        fields_(fields),
        map_(table, parallel),
        records_(records),
        case_fold_(table.header.code_page == 866 ? FoldCp866 : FoldAnsi),
        case_insensitive_((index.index_flags & 0x01) != 0),
        fold_(case_insensitive_ ? case_fold_ : NoFold),
        by_key_(maintained && table.header.keyed()),
        key_(table.header.fields.data(), table.header.key_fields),
        trailer_(index.fields[fields.size()].offset) {
    if (!by_key_) return;
    exact_ = std::make_unique<KeyTable>(records_, map_.Offsets(), key_, NoFold, parallel_);
    SpanFetched();
  }

  // Makes what Find would make on its first need, so that threads may find
  // at once afterwards: Find then changes nothing.
  void Prepare() {
    if (by_key_ && case_insensitive_ && !folded_)
      folded_ = std::make_unique<KeyTable>(records_, map_.Offsets(), key_, case_fold_, parallel_);
  }

  std::size_t records() const { return map_.records(); }
  uint32_t OffsetOf(int64_t ordinal) const { return map_.offsets[static_cast<std::size_t>(ordinal)]; }

  // What a lookup by key reads first, asked for ahead of it: the hash and its
  // slot, then the record the slot names.
  bool by_key() const { return by_key_; }
  uint64_t Hash(const unsigned char* entry) const { return exact_->Hash(entry + trailer_); }
  void FetchSlot(uint64_t hash) const { exact_->FetchSlot(hash); }
  void FetchRecord(uint64_t hash) const { exact_->FetchRecord(hash, fetch_begin_, fetch_end_); }

  // The ordinal of the entry's record; -1 when it fits none.
  int64_t Find(const Entry& entry) { return by_key_ ? ByKey(entry) : ByPosition(entry.bytes); }

 private:
  // The exact key first; a case-insensitive index stores its key copy
  // upper-cased, so then the folded one, in a table made on the first need.
  int64_t ByKey(const Entry& entry) {
    const unsigned char* key = entry.bytes + trailer_;
    uint32_t offset = exact_->Find(key, entry.hash);
    if (offset == 0 && case_insensitive_) {
      if (!folded_)
        folded_ = std::make_unique<KeyTable>(records_, map_.Offsets(), key_, case_fold_, parallel_);
      offset = folded_->Find(key, folded_->Hash(key));
    }
    return offset != 0 && Fits(entry.bytes, offset) ? map_.OrdinalOf(offset) : -1;
  }

  // Block and offset first; where they name no record that fits, the tuple number.
  int64_t ByPosition(const unsigned char* entry) const {
    const unsigned char* trailer = entry + trailer_;
    const int64_t tuple = FlippedInteger({trailer, 4});
    const int64_t block_number = FlippedInteger({trailer + 4, 2});
    const int64_t slot_offset = FlippedInteger({trailer + 6, 2});
    const uint16_t record_size = table_.header.record_size;
    if (block_number >= 1 && block_number <= 0xFFFF && slot_offset >= 0 && slot_offset % record_size == 0) {
      const int32_t pos = map_.chain_position[static_cast<std::size_t>(block_number)];
      const int64_t slot = slot_offset / record_size;
      if (pos >= 0 && slot < table_.chain.blocks[pos].count) {
        const int64_t ordinal = map_.first_ordinal[static_cast<std::size_t>(block_number)] + slot;
        if (Fits(entry, OffsetOf(ordinal))) return ordinal;
      }
    }
    if (tuple < 1 || static_cast<uint64_t>(tuple) > records()) return -1;
    return Fits(entry, OffsetOf(tuple - 1)) ? tuple - 1 : -1;
  }

  // Whether the record at file offset `offset` carries the entry's indexed values.
  bool Fits(const unsigned char* entry, uint32_t offset) const {
    const unsigned char* record = records_ + offset;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const FieldSpec& field = table_.header.fields[fields_[i]];
      if (CompareField(entry + index_fields_[i].offset, record + field.offset, field, fold_) != 0)
        return false;
    }
    return true;
  }

  // The bytes of a record a lookup by key reads: the key's and the indexed values'.
  void SpanFetched() {
    fetch_begin_ = UINT32_MAX;
    fetch_end_ = 0;
    auto cover = [&](const FieldSpec& f) {
      fetch_begin_ = std::min<uint32_t>(fetch_begin_, f.offset);
      fetch_end_ = std::max<uint32_t>(fetch_end_, f.offset + f.length);
    };
    for (const FieldSpec& f : key_) cover(f);
    for (const uint16_t f : fields_) cover(table_.header.fields[f]);
    // Of a wide record, its first lines: the rest comes as it is read.
    fetch_end_ = std::min(fetch_end_, fetch_begin_ + 256);
  }

  const TableData& table_;
  const ParallelFor& parallel_;
  const std::vector<FieldSpec>& index_fields_;
  const std::vector<uint16_t>& fields_;  // the table's, in key order
  const RecordMap map_;
  const unsigned char* records_;  // the table file's bytes, plain
  Fold case_fold_;
  bool case_insensitive_;
  Fold fold_;  // of the indexed values
  bool by_key_;
  std::span<const FieldSpec> key_;  // the table's primary key
  uint32_t trailer_;                // where an entry's fields that lead back to the record start
  uint32_t fetch_begin_ = 0;        // the record's bytes a lookup by key reads: [begin, end)
  uint32_t fetch_end_ = 0;
  // Held by pointer: in an optional, GCC's -O3 analysis takes their members
  // for ones that may be read unset.
  std::unique_ptr<KeyTable> exact_;   // by primary key
  std::unique_ptr<KeyTable> folded_;  // the same by folded keys, made when first needed
};

// The entries in index order, taken a few ahead of their lookup: the slot and
// then the record each lookup by key reads are asked for early, so that the
// random reads of a large table overlap instead of waiting one by one.
class EntriesAhead {
 public:
  // The next `count` entries of `walk`.
  EntriesAhead(ChainRecords& walk, const unsigned char* index, const RecordFinder& finder, uint64_t count)
      : walk_(walk), index_(index), finder_(finder), left_(count) {}

  // The next entry in index order; false past the last.
  bool Next(Entry& entry) {
    while (more_ && taken_ - done_ < kSlotAhead) Take();
    if (done_ == taken_) return false;
    entry = ring_[done_++ % kRing];
    return true;
  }

 private:
  static constexpr std::size_t kRing = 128;        // a power of two above kSlotAhead
  static constexpr std::size_t kSlotAhead = 64;    // entries between asking for a slot and the lookup
  static constexpr std::size_t kRecordAhead = 16;  // and between asking for the record and the lookup

  void Take() {
    if (left_ == 0 || !walk_.Next()) {
      more_ = false;
      return;
    }
    --left_;
    Entry& entry = ring_[taken_ % kRing];
    entry = {index_ + walk_.offset(), 0};
    if (finder_.by_key()) {
      entry.hash = finder_.Hash(entry.bytes);
      finder_.FetchSlot(entry.hash);
      if (taken_ >= done_ + kSlotAhead - kRecordAhead) {
        finder_.FetchRecord(ring_[(taken_ - (kSlotAhead - kRecordAhead)) % kRing].hash);
      }
    }
    ++taken_;
  }

  ChainRecords& walk_;
  const unsigned char* index_;  // the index file's bytes
  const RecordFinder& finder_;
  std::array<Entry, kRing> ring_{};
  std::size_t taken_ = 0;
  std::size_t done_ = 0;
  uint64_t left_;
  bool more_ = true;
};

// A file's bytes as an order's matching reads them, by pointer: the mapped
// file itself or, for an encrypted one, a plain copy up to its last whole
// chunk, held only while the order is built.
class PlainCopy {
 public:
  PlainCopy(bytes::ByteView file, const std::optional<Cipher>& cipher) : view_(file) {
    if (!cipher) return;
    copy_ = cipher->DecipherWhole(file);
    view_ = bytes::ByteView(copy_);
  }
  bytes::ByteView view() const { return view_; }
  // Whether the bytes read are the copy's, so that the file's own need no release.
  bool copied() const { return view_.data() != nullptr && view_.data() == copy_.data(); }

 private:
  std::vector<unsigned char> copy_;
  bytes::ByteView view_;
};

}  // namespace

std::vector<SecondaryIndex> SecondaryIndex::Find(const TableData& table, const io::SiblingFiles& siblings) {
  std::vector<Candidate> found;
  for (const std::string& ext : siblings.Extensions()) {
    if (auto c = ParseExtension(ext)) found.push_back(*c);
  }
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return a.composite != b.composite ? !a.composite : a.number < b.number;
  });
  std::vector<SecondaryIndex> out;
  for (const Candidate& c : found) {
    SecondaryIndex index;
    index.path_ = siblings.PathOf(c.extension).value_or(c.extension);
    try {
      index.source_ = siblings.Open(c.extension);
    } catch (const NotRegularFile&) {
      throw;
    } catch (const EngineError&) {
      index.source_ = nullptr;
    }
    const bool described = index.source_ && index.Describe(table);
    io::ThrowIfChanged(index.source_.get(), "File");
    if (described) {
      out.push_back(std::move(index));
      continue;
    }
    index.source_ = nullptr;
    // Listed by the field its name gives; asking for its order reports the damage.
    if (!c.composite && c.number >= 1 && c.number <= table.columns.size()) {
      index.description_.name = table.columns[c.number - 1].name;
      index.description_.fields = index.description_.name;
      out.push_back(std::move(index));
    }
  }
  return out;
}

bool SecondaryIndex::Describe(const TableData& table) {
  try {
    header_ = ParseHeader(bytes::ByteView(source_->bytes()), path_, FileRole::kCompanion);
  } catch (const EngineError&) {
    return false;
  }
  // An index file scrambled with another key than the table's belongs to
  // another table; one left plain beside an encrypted table reads as it is.
  if (header_.encrypted()) {
    if (header_.key != table.header.key) return false;
    cipher_ = Cipher::ForBlocks(header_.key, header_.header_size, header_.block_size);
  }
  const uint8_t type = header_.file_type;
  if (type != file_type::kSecondary && type != file_type::kSecondaryMaintained &&
      type != file_type::kComposite && type != file_type::kCompositeMaintained) {
    return false;
  }
  maintained_ = type == file_type::kSecondaryMaintained || type == file_type::kCompositeMaintained;
  const std::size_t key_fields = table.header.key_fields;
  const bool by_key = maintained_ && table.header.keyed();
  const std::size_t trailer = by_key ? key_fields + 1 : 3;
  const std::size_t count = header_.fields.size();
  if (count <= trailer) return false;
  const std::size_t m = count - trailer;

  bool descending = (header_.index_flags & 0x10) != 0;
  fields_.clear();
  for (std::size_t i = 0; i < m; ++i) {
    std::size_t number = 0;
    if (!header_.field_numbers.empty()) {
      number = header_.field_numbers[i] & 0x7FFF;
      descending = descending || (header_.field_numbers[i] & 0x8000) != 0;
    } else {
      // Level 3 index files carry no field numbers; their field names are the table's.
      for (std::size_t t = 0; t < table.header.fields.size() && number == 0; ++t) {
        if (table.header.fields[t].name == header_.fields[i].name) number = t + 1;
      }
    }
    if (number < 1 || number > table.header.fields.size()) return false;
    // A field that is no longer what the index holds: the table was
    // restructured after the index was written.
    if (!SameField(table.header.fields[number - 1], header_.fields[i])) out_of_date_ = true;
    fields_.push_back(static_cast<uint16_t>(number - 1));
  }
  // The trailing fields that lead back to the record.
  if (by_key) {
    for (std::size_t k = 0; k < key_fields; ++k) {
      if (!SameField(table.header.fields[k], header_.fields[m + k])) out_of_date_ = true;
    }
  } else if (header_.fields[m].length != 4 || header_.fields[m + 1].length != 2 ||
             header_.fields[m + 2].length != 2) {
    return false;
  }

  const bool composite = type == file_type::kComposite || type == file_type::kCompositeMaintained;
  std::string joined;
  for (uint16_t f : fields_) {
    if (!joined.empty()) joined += ';';
    joined += table.columns[f].name;
  }
  description_.fields = joined;
  description_.name = composite && !header_.index_name.empty() ? table.converter.Convert(header_.index_name)
                                                               : table.columns[fields_.front()].name;
  description_.options.case_insensitive = (header_.index_flags & 0x01) != 0;
  description_.options.descending = descending;
  description_.options.unique = (header_.index_flags & 0x20) != 0;
  return true;
}

std::vector<uint32_t> SecondaryIndex::Order(const TableData& table, const ParallelFor& parallel) const {
  if (!source_) throw CorruptIndex(path_);
  const PlainCopy index(bytes::ByteView(source_->bytes()), cipher_);
  const PlainCopy records(table.file, table.cipher);
  const io::ByteSource* index_source = index.copied() ? nullptr : source_.get();
  const Chain entries = CheckedEntries(table, index.view(), index_source);
  RecordFinder finder(table, records.view().data(), header_, fields_, maintained_, parallel);
  // Each entry's record, found by tasks that each take the entries of a few
  // blocks of the index; the order is then made in index order from them.
  constexpr uint32_t kNone = UINT32_MAX;
  std::vector<std::size_t> firsts = {0};  // each task's first block
  for (std::size_t b = 1; b < entries.blocks.size(); ++b) {
    if (entries.first_ordinals[b] - entries.first_ordinals[firsts.back()] >= kEntriesPerTask)
      firsts.push_back(b);
  }
  const bool alone = !parallel || firsts.size() == 1;
  if (alone) firsts = {0};
  if (!alone) finder.Prepare();
  auto first_of = [&](std::size_t t) {
    if (entries.blocks.empty()) return uint64_t{0};
    return t < firsts.size() ? entries.first_ordinals[firsts[t]] : entries.records;
  };
  const auto found = std::make_unique_for_overwrite<uint32_t[]>(entries.records);
  ForEach(parallel, firsts.size(), [&](std::size_t t) {
    std::fill(found.get() + first_of(t), found.get() + first_of(t + 1), kNone);
    if (entries.blocks.empty()) return;
    // Alone, the walk gives back the index's blocks as it passes them.
    ChainRecords walk(entries, alone ? index_source : nullptr, header_, firsts[t], 0);
    EntriesAhead ahead(walk, index.view().data(), finder, first_of(t + 1) - first_of(t));
    Entry entry;
    for (uint64_t k = first_of(t); ahead.Next(entry); ++k) {
      const int64_t ordinal = finder.Find(entry);
      if (ordinal >= 0) found[k] = static_cast<uint32_t>(ordinal);
    }
  });
  // An entry that fits no record, or one already delivered, is dropped.
  std::vector<bool> seen(finder.records(), false);
  std::vector<std::size_t> kept(firsts.size() + 1, 0);  // before each task's entries
  for (std::size_t t = 0; t < firsts.size(); ++t) {
    kept[t + 1] = kept[t];
    for (uint64_t k = first_of(t); k < first_of(t + 1); ++k) {
      const uint32_t ordinal = found[k];
      if (ordinal == kNone || seen[ordinal]) {
        found[k] = kNone;
        continue;
      }
      seen[ordinal] = true;
      ++kept[t + 1];
    }
  }
  CheckUnchanged(table);
  if (kept.back() != finder.records()) throw IndexOutOfDate(path_);
  std::vector<uint32_t> order(kept.back());
  ForEach(parallel, firsts.size(), [&](std::size_t t) {
    std::size_t at = kept[t];
    for (uint64_t k = first_of(t); k < first_of(t + 1); ++k) {
      if (found[k] != kNone) order[at++] = finder.OffsetOf(found[k]);
    }
  });
  // The order is held now. The table's pages come back as the walk reads them
  // in this order, which may free them again as it goes.
  source_->Release(0, source_->bytes().size());
  if (table.source) table.source->Release(0, table.file.size());
  return order;
}

Chain SecondaryIndex::CheckedEntries(const TableData& table, bytes::ByteView index,
                                     const io::ByteSource* source) const {
  Chain entries = WalkChain(index, header_, source);
  CheckUnchanged(table);
  if (entries.broken || entries.records != header_.records) throw CorruptIndex(path_);
  // An index that covers another number of records than the table holds would
  // drop or repeat records, one over fields the table no longer has would
  // compare the wrong bytes: the engine calls both out of date.
  if (out_of_date_ || header_.records != table.chain.records) throw IndexOutOfDate(path_);
  return entries;
}

void SecondaryIndex::CheckUnchanged(const TableData& table) const {
  // Zeros where a file was cut off read as damage or a stale index; the cut
  // is the news.
  io::ThrowIfChanged(source_.get(), "File");
  table.CheckUnchanged();
}

}  // namespace engine::paradox
