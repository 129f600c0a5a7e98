// A forward cursor over a dBASE-family table: values decoded in place from the
// mapped record, texts converted into one reused buffer per column. The
// buffers and the place in the walk are the cursor's own; all else is the
// table's, shared and only read.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/dbase/dbase_table_data.h"
#include "engine/dbase/dbf_values.h"
#include "engine/io/order_reads.h"
#include "engine/io/release_behind.h"

namespace engine::dbase {
namespace {

class DbaseCursor : public Cursor {
 public:
  // Over positions [begin, end) of the walk: record numbers from 0 in the
  // physical order, places in `order` otherwise. Only the whole walk gives
  // memory back; a run leaves that to it.
  DbaseCursor(std::shared_ptr<const TableData> table, std::shared_ptr<const std::vector<uint32_t>> order,
              std::size_t begin, std::size_t end, bool whole)
      : t_(std::move(table)),
        order_(std::move(order)),
        buffers_(t_->columns.size()),
        position_(begin),
        end_(end),
        whole_(whole),
        behind_(t_->data.get(), t_->header.header_length),
        ahead_(t_->data.get(), Steps(), t_->header.record_length) {
    if (whole_ && order_)
      order_reads_.emplace(t_->data.get(), Steps(), t_->header.header_length, t_->header.record_length);
    if (!whole_ && order_) ahead_.Start(begin, end_, NumberOffset());
  }

  bool Next() override {
    record_ = nullptr;
    // The values read from the record before were read after this was asked
    // last; the walk's end asks once more.
    t_->CheckUnchanged();
    while (true) {
      if (position_ >= end_) return false;
      uint64_t n = 0;
      if (!order_) {
        n = position_++;
        if (whole_) behind_.Upto(OffsetOf(n));
      } else {
        if (order_reads_) {
          order_reads_->Before(position_, NumberOffset());
        } else {
          ahead_.Before(position_, end_, NumberOffset());
        }
        n = (*order_)[position_++] - 1;
      }
      if (t_->Deleted(n)) continue;
      t_->CheckUnchanged();
      record_ = t_->Record(n);
      return true;
    }
  }

  std::size_t Positions() const override { return order_ ? order_->size() : t_->header.records; }
  std::unique_ptr<Cursor> Run(std::size_t begin, std::size_t end) const override {
    return std::make_unique<DbaseCursor>(t_, order_, begin, std::min<std::size_t>(end, Positions()), false);
  }
  std::size_t Position() const override { return position_; }
  void ReleaseBefore(std::size_t position) override {
    if (!order_) {
      behind_.Upto(OffsetOf(std::min<uint64_t>(position, t_->header.records)));
    } else if (order_reads_) {
      order_reads_->ReleaseBefore(position, NumberOffset());
    }
  }

  Value Get(std::size_t column) override {
    if (record_ == nullptr || column >= t_->columns.size()) return Value::Null();
    const FieldDescriptor& f = t_->header.fields[t_->field_of_column[column]];
    if (f.null_bit >= 0 && NullFlag(f.null_bit)) return MemoText(column) ? Value::Text({}) : Value::Null();
    const unsigned char* p = record_ + f.offset;
    const std::string_view raw(reinterpret_cast<const char*>(p), static_cast<std::size_t>(f.length));
    switch (f.decoding) {
      case Decoding::kCharacter: {
        const auto text = CharacterText(raw);
        if (!text) return Value::Null();
        return Converted(column, f, *text);
      }
      case Decoding::kVarChar: {
        std::string_view text = raw.substr(0, StoredLength(f, raw));
        const auto nul = text.find('\0');
        if (nul != std::string_view::npos) text = text.substr(0, nul);
        return Converted(column, f, text);
      }
      case Decoding::kNumber: {
        const auto v = NumberValue(raw);
        return v ? Value::Float(*v) : Value::Null();
      }
      case Decoding::kDate: {
        const auto v = DateValue(raw);
        return v ? Value::OfDate(*v) : Value::Null();
      }
      case Decoding::kLogical: {
        const auto v = raw.empty() ? std::nullopt : LogicalValue(raw[0]);
        return v ? Value::Logical(*v) : Value::Null();
      }
      case Decoding::kMemo: {
        const MemoPointer pointer = ReadMemoPointer(raw);
        if (MemoText(column)) return MemoText(column, f, pointer);
        if (t_->blob_bytes && t_->columns[column].subtype != BlobSubtype::kMemo) return MemoBytesOf(pointer);
        return t_->memo.HoldsData(pointer) ? Value::Data() : Value::Null();
      }
      case Decoding::kVarBinary: return StoredLength(f, raw) > 0 ? Value::Data() : Value::Null();
      case Decoding::kLevel7Int: {
        const auto v = Level7Int(p);
        return v ? Value::Integer(*v) : Value::Null();
      }
      case Decoding::kLevel7Double: {
        const auto v = Level7Double(p);
        return v ? Value::Float(*v) : Value::Null();
      }
      case Decoding::kLevel7Timestamp: {
        const auto v = Level7Timestamp(p);
        return v ? Value::OfTimestamp(v->date, v->milliseconds) : Value::Null();
      }
      case Decoding::kFoxInt: return Value::Integer(FoxInt(p));
      case Decoding::kFoxMoney: return Value::Float(FoxMoney(p));
      case Decoding::kFoxDouble: return Value::Float(FoxDouble(p));
      case Decoding::kFoxDateTime: {
        const auto v = FoxDateTime(p);
        return v ? Value::OfTimestamp(v->date, v->milliseconds) : Value::Null();
      }
      case Decoding::kNone: break;
    }
    return Value::Null();
  }

 private:
  // The file offset of record `n` (from 0).
  uint64_t OffsetOf(uint64_t n) const { return t_->header.header_length + n * t_->header.record_length; }
  // The same of a record number from 1, as an order holds them.
  struct NumberOffsets {
    const DbaseCursor* cursor;
    uint64_t operator()(uint32_t number) const { return cursor->OffsetOf(uint64_t{number} - 1); }
  };
  NumberOffsets NumberOffset() const { return {this}; }
  std::span<const uint32_t> Steps() const {
    return order_ ? std::span<const uint32_t>(*order_) : std::span<const uint32_t>();
  }

  bool NullFlag(int bit) const {
    const FieldDescriptor& flags = t_->header.fields[static_cast<std::size_t>(t_->header.null_flags_field)];
    return (record_[flags.offset + static_cast<unsigned>(bit) / 8] >> (bit % 8)) & 1;
  }

  // A V or Q value fills its field unless the length bit says the real length
  // is in the field's last byte.
  std::size_t StoredLength(const FieldDescriptor& f, std::string_view raw) const {
    if (f.length_bit < 0 || !NullFlag(f.length_bit) || raw.empty()) return raw.size();
    return std::min<std::size_t>(static_cast<unsigned char>(raw.back()), raw.size() - 1);
  }

  // Whether column `column` delivers its memo's text.
  bool MemoText(std::size_t column) const {
    return t_->memo_texts && t_->columns[column].kind == ColumnKind::kBlob &&
           t_->columns[column].subtype == BlobSubtype::kMemo;
  }

  // A memo's text, without the NULs and blanks after it, empty for a memo
  // that holds none; a memo whose block cannot be read keeps showing that it
  // holds data.
  Value MemoText(std::size_t column, const FieldDescriptor& f, const MemoPointer& pointer) {
    const MemoBytes memo = t_->memo.Read(pointer);
    switch (memo.kind) {
      case MemoBytes::Kind::kNone: return Value::Text({});
      case MemoBytes::Kind::kOther: return Value::Data();
      case MemoBytes::Kind::kUnread:
        // A missing memo file was told of when the table opened.
        if (t_->memo.present()) t_->memo_unread.store(true, std::memory_order_relaxed);
        return Value::Data();
      case MemoBytes::Kind::kText: break;
    }
    std::string_view text = memo.bytes;
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.remove_suffix(1);
    return Converted(column, f, text);
  }

  // A general, picture or binary memo's bytes as its block holds them.
  Value MemoBytesOf(const MemoPointer& pointer) const {
    const MemoBytes memo = t_->memo.Read(pointer);
    switch (memo.kind) {
      case MemoBytes::Kind::kNone: return Value::Null();
      case MemoBytes::Kind::kUnread: return Value::Data();
      case MemoBytes::Kind::kText:
      case MemoBytes::Kind::kOther: break;
    }
    return Value::DataBytes(memo.bytes);
  }

  Value Converted(std::size_t column, const FieldDescriptor& f, std::string_view text) {
    // Visual FoxPro marks binary (NOCPTRANS) character and memo fields with flag 0x04.
    const bool binary = t_->header.dialect == Dialect::kVisualFoxPro && (f.flags & 0x04);
    const base::CodePageConverter& converter = binary ? t_->binary_converter : t_->converter;
    if (converter.passes_through()) return Value::Text(text);
    std::string& buffer = buffers_[column];
    buffer.clear();
    converter.Append(text, buffer);
    return Value::Text(buffer);
  }

  std::shared_ptr<const TableData> t_;
  std::shared_ptr<const std::vector<uint32_t>> order_;
  std::vector<std::string> buffers_;
  std::size_t position_;
  std::size_t end_;
  bool whole_;  // the walk itself, not a run of it
  const unsigned char* record_ = nullptr;
  io::ReleaseBehind behind_;                   // the physical order's
  std::optional<io::OrderReads> order_reads_;  // an index order's, for the whole walk
  io::ReadAhead ahead_;                        // an index order's, for a run
};

}  // namespace

std::unique_ptr<Cursor> MakeDbaseCursor(std::shared_ptr<const TableData> table,
                                        std::shared_ptr<const std::vector<uint32_t>> order) {
  const std::size_t positions = order ? order->size() : table->header.records;
  return std::make_unique<DbaseCursor>(std::move(table), std::move(order), 0, positions, true);
}

}  // namespace engine::dbase
