/*
 * Opens a text table through its schema and reads it record by record. OpenTextTable parses the
 * schema and hands it to a TextTable, which derives the columns and walks the file once to note
 * where each non-empty line lies. Cursors then walk ranges of that list: Next cuts a line into raw
 * fields, and Get turns one field into a value when asked. Cursors keep a reference to the table,
 * so it must outlive them.
 */
#include "engine/text/text_table.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "base/utf8.h"
#include "engine/engine_error.h"
#include "engine/io/release_behind.h"
#include "engine/text/line_fields.h"
#include "engine/text/schema_file.h"
#include "engine/text/text_errors.h"
#include "engine/text/text_lines.h"
#include "engine/text/text_values.h"

namespace engine::text {
namespace {

// The place of one non-empty line in the file's bytes. The line number is kept because skipped
// empty lines make it differ from the record's index.
struct Record {
  std::size_t offset;
  std::size_t length;
  int line;  // 1-based, as an editor counts
};

// Text and memo columns take the declared width as their size; the other types get a fixed size
// whatever width the schema gives. A kNumber with 2 decimals becomes a kFloat of size 8 instead of
// a kInt16 of size 2. TextCursor::Get picks its parser by this kind, so a change here also changes
// how values are read.
Column ColumnOf(const FieldSpec& f, const base::CodePageConverter& converter) {
  Column c;
  c.name = converter.Convert(f.name);
  c.scale = f.decimals;
  // Integer types written with decimals hold fractions: they can only be floats.
  const bool fraction = f.decimals > 0;
  switch (f.type) {
    case FieldType::kChar:
      c.kind = ColumnKind::kText;
      c.size = f.width;
      break;
    case FieldType::kFloat:
      c.kind = ColumnKind::kFloat;
      c.size = 8;
      break;
    case FieldType::kNumber:
      c.kind = fraction ? ColumnKind::kFloat : ColumnKind::kInt16;
      c.size = fraction ? 8 : 2;
      break;
    case FieldType::kLongInt:
      c.kind = fraction ? ColumnKind::kFloat : ColumnKind::kInt32;
      c.size = fraction ? 8 : 4;
      break;
    case FieldType::kInt64:
      c.kind = fraction ? ColumnKind::kFloat : ColumnKind::kInt64;
      c.size = 8;
      break;
    case FieldType::kBool:
      c.kind = ColumnKind::kLogical;
      c.size = 2;
      break;
    case FieldType::kDate:
      c.kind = ColumnKind::kDate;
      c.size = 4;
      break;
    case FieldType::kTime:
      c.kind = ColumnKind::kTime;
      c.size = 4;
      break;
    case FieldType::kTimestamp:
      c.kind = ColumnKind::kTimestamp;
      c.size = 8;
      break;
    case FieldType::kMemo:
      c.kind = ColumnKind::kBlob;
      c.subtype = BlobSubtype::kMemo;
      c.size = f.width;
      break;
  }
  return c;
}

std::string_view TrimTrailingSpaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The first `count` characters of `text`: bytes in Windows-1251, whole
// sequences in UTF-8.
std::string_view FirstCharacters(std::string_view text, std::size_t count, base::TextEncoding encoding) {
  if (encoding == base::TextEncoding::kWindows1251) return text.substr(0, count);
  std::size_t at = 0;
  // The cut falls between sequences: with count 2, a two-byte letter followed by "ab" moves `at`
  // from 0 to 2 to 3, so three bytes are kept.
  for (; count > 0 && at < text.size(); --count) at += base::FirstUtf8Character(text.substr(at)).size();
  return text.substr(0, at);
}

// Where the schema would be: the table's name with ".sch", in the letter case of
// the table's own extension, for the report that it is missing.
std::string ExpectedSchemaPath(const std::string& table_path) {
  const auto slash = table_path.rfind('/');
  const auto dot = table_path.rfind('.');
  // A dot before the last slash belongs to a directory: "a.b/table" has no extension,
  // "a.b/table.txt" has one.
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = has_ext ? table_path.substr(0, dot) : table_path;
  const std::string ext = has_ext ? table_path.substr(dot + 1) : "";
  // "t.txt" leads to "t.sch"; one capital, as in "t.Txt", or no extension at all leads to ".SCH".
  const bool lower = !ext.empty() && ext.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
  return stem + (lower ? ".sch" : ".SCH");
}

class TextTable;

// Over the records at places [begin, end) of the file's lines; only the whole
// walk gives the lines it passed back.
class TextCursor : public Cursor {
 public:
  TextCursor(const TextTable& table, std::size_t begin, std::size_t end, bool whole);
  bool Next() override;
  Value Get(std::size_t column) override;
  std::size_t Positions() const override;
  std::unique_ptr<Cursor> Run(std::size_t begin, std::size_t end) const override;
  // The place of the record that the next call of Next() will take, so one past the current
  // record. It counts in the whole table, also for a cursor made by Run.
  std::size_t Position() const override { return next_; }
  void ReleaseBefore(std::size_t position) override;

 private:
  std::string_view Text(std::size_t column, std::string_view raw, bool doubled);

  const TextTable& table_;
  std::size_t next_;
  std::size_t end_;
  bool whole_;
  // False before the first Next(), after the end and when Next() throws, so that Get gives null
  // then instead of fields from an earlier line.
  bool on_record_ = false;
  std::vector<RawField> fields_;
  std::vector<std::string> buffers_;  // one per column: texts stay valid until Next()
  // Holds a text with its doubled delimiters undone until it is converted. One serves all columns,
  // as its content is needed only within a single call of Text.
  std::string scratch_;
  io::ReleaseBehind behind_;  // the lines passed
};

class TextTable : public TableSource {
 public:
  // The initializers depend on the order in which the members are declared: code_page_ reads
  // schema_, as the parameter has been moved from by then, and converter_ needs code_page_.
  TextTable(std::unique_ptr<io::ByteSource> data, TextSchema schema, const OpenOptions& options)
      : data_(std::move(data)),
        schema_(std::move(schema)),
        code_page_(
            ChosenCodePage(options, {schema_.code_page, schema_.charset_named ? CodePageSource::kCharset
                                                                              : CodePageSource::kNoCharset})),
        converter_(code_page_.code_page, options.text_encoding),
        memo_texts_(options.memo_texts) {
    for (const FieldSpec& f : schema_.fields) columns_.push_back(ColumnOf(f, converter_));
    const auto bytes = data_->bytes();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    LineSplitter lines(text);
    std::string_view line;
    // The split gives back the lines it has passed, so a long file keeps a
    // bounded part of its mapping in memory; a cursor reads them in again.
    io::ReleaseBehind behind(data_.get(), 0);
    // Only places are noted here. No line is held against the schema yet, so a malformed one is
    // reported when a cursor reaches it, not when the table is opened.
    while (lines.Next(line)) {
      // An empty line holds no record: editors leave them at the end of files.
      const std::size_t at = lines.offset_of(line);
      if (!line.empty()) records_.push_back({at, line.size(), lines.number()});
      behind.Upto(at);
    }
    behind.All(bytes.size());
    // Asked after the walk, since a change of the file during it would leave the noted offsets
    // pointing at the wrong places.
    io::ThrowIfChanged(data_.get(), "Table");
  }

  const io::ByteSource* source() const { return data_.get(); }

  const std::vector<Column>& columns() const override { return columns_; }
  const std::vector<IndexDescription>& indexes() const override { return indexes_; }
  std::unique_ptr<Cursor> OpenCursor(std::optional<std::size_t> index) override {
    // indexes_ stays empty, so every index number is refused, 0 included; records come in file
    // order only.
    if (index) throw MakeError(status::kNoSuchIndex, "Index does not exist.", "Table", data_->path());
    return std::make_unique<TextCursor>(*this, 0, records_.size(), true);
  }
  std::optional<int64_t> exact_count() override { return static_cast<int64_t>(records_.size()); }
  std::optional<int64_t> plain_count() override { return static_cast<int64_t>(records_.size()); }
  TextCodePage text_code_page() const override { return code_page_; }

  const TextSchema& schema() const { return schema_; }
  const base::CodePageConverter& converter() const { return converter_; }
  bool memo_texts() const { return memo_texts_; }
  const std::vector<Record>& records() const { return records_; }
  const std::string& path() const { return data_->path(); }
  void CheckUnchanged() const { io::ThrowIfChanged(data_.get(), "Table"); }
  std::string_view LineOf(const Record& r) const {
    return {reinterpret_cast<const char*>(data_->bytes().data()) + r.offset, r.length};
  }

 private:
  std::unique_ptr<io::ByteSource> data_;
  TextSchema schema_;
  TextCodePage code_page_;
  base::CodePageConverter converter_;
  bool memo_texts_;
  std::vector<Column> columns_;
  std::vector<IndexDescription> indexes_;
  std::vector<Record> records_;
};

TextCursor::TextCursor(const TextTable& table, std::size_t begin, std::size_t end, bool whole)
    : table_(table),
      next_(begin),
      end_(end),
      whole_(whole),
      buffers_(table.columns().size()),
      behind_(table.source(), 0) {}

std::size_t TextCursor::Positions() const { return table_.records().size(); }

// Both ends are held to the record count: with 10 records, a run from 8 to 20 covers records 8 and
// 9, and one that starts past the end is empty. The new cursor gives back no lines as it walks;
// for a run that happens only through ReleaseBefore.
std::unique_ptr<Cursor> TextCursor::Run(std::size_t begin, std::size_t end) const {
  const std::size_t size = table_.records().size();
  return std::make_unique<TextCursor>(table_, std::min(begin, size), std::min(end, size), false);
}

void TextCursor::ReleaseBefore(std::size_t position) {
  const auto& records = table_.records();
  // The record at `position` itself is kept. A position at or past the record count gives nothing
  // back, as no record marks where to stop.
  if (position < records.size()) behind_.Upto(records[position].offset);
}

bool TextCursor::Next() {
  on_record_ = false;
  // The values read from the line before were read after this was asked
  // last; the walk's end asks once more.
  table_.CheckUnchanged();
  // next_ stays where it is at the end, so further calls keep returning false.
  if (next_ >= end_) return false;
  const Record& r = table_.records()[next_++];
  // Gives back what lies before this line; the line itself is still to be cut and read.
  if (whole_) behind_.Upto(r.offset);
  const std::string_view line = table_.LineOf(r);
  const TextSchema& schema = table_.schema();
  if (schema.layout == Layout::kFixed) {
    // Only a short line is refused; a longer one passes. next_ has already moved on, so a call
    // after the throw would take the following record.
    if (static_cast<int64_t>(line.size()) < schema.fixed_length) {
      throw DataError(table_.path(), r.line,
                      "The line holds " + std::to_string(line.size()) +
                          " characters; the fixed layout needs " + std::to_string(schema.fixed_length) + ".");
    }
    CutFixed(line, schema, fields_);
  } else {
    CutVarying(line, schema, fields_);
  }
  on_record_ = true;
  return true;
}

// Gives a field's text in the opening's encoding. When nothing has to change, the view is handed
// back without a copy. Otherwise the result lives in the column's own buffer, so reading another
// column leaves it intact, while reading the same column again rewrites it.
std::string_view TextCursor::Text(std::size_t column, std::string_view raw, bool doubled) {
  const base::CodePageConverter& converter = table_.converter();
  if (converter.passes_through() && !doubled) return raw;
  std::string& buffer = buffers_[column];
  buffer.clear();
  if (doubled) {
    scratch_.clear();
    // Undoubling comes before the conversion because the delimiter is a single char as the file
    // holds it. The dereference needs a schema with a delimiter, so `doubled` may be set only for
    // such tables.
    UndoDoubling(raw, *table_.schema().delimiter, scratch_);
    converter.Append(scratch_, buffer);
  } else {
    converter.Append(raw, buffer);
  }
  return buffer;
}

// Parses the field anew at each call. Texts and memos go by the schema's type, the rest by the
// column kind, because ColumnOf may have turned an integer type into a float.
Value TextCursor::Get(std::size_t column) {
  if (!on_record_ || column >= fields_.size()) return Value::Null();
  const FieldSpec& spec = table_.schema().fields[column];
  const RawField& raw = fields_[column];
  if (spec.type == FieldType::kChar || spec.type == FieldType::kMemo) {
    // A memo is held in its line: its text is at hand.
    const bool memo_text = spec.type == FieldType::kMemo && table_.memo_texts();
    std::string_view text = TrimTrailingSpaces(raw.text);
    // A blank field is null, except for a memo opened with memo texts, which gives an empty text.
    if (text.empty()) return memo_text ? Value::Text({}) : Value::Null();
    // Without memo texts, a filled memo tells only that it holds data.
    if (spec.type == FieldType::kMemo && !memo_text) return Value::Data();
    // A text longer than its declared width is cut there, as the field holds no more.
    if (text.size() > static_cast<std::size_t>(spec.width) && !raw.doubled_delimiters) {
      // Trimmed again because the cut can end in spaces: width 4 makes "abc " of "abc def", and
      // then "abc".
      text = TrimTrailingSpaces(text.substr(0, static_cast<std::size_t>(spec.width)));
    }
    std::string_view value = Text(column, text, raw.doubled_delimiters);
    if (raw.doubled_delimiters) {
      // With doubled delimiters the width applies after undoubling. For the delimiter " and width
      // 3, the five characters a""bc become a"bc and are cut to a"b; a cut of the raw text would
      // have counted the delimiter twice. The text is converted by now, so characters are counted
      // in the target encoding.
      value = TrimTrailingSpaces(
          FirstCharacters(value, static_cast<std::size_t>(spec.width), table_.converter().target()));
    }
    // The cut can leave nothing: a text that starts with three spaces in a field of width 3 ends
    // up empty here.
    return value.empty() && !memo_text ? Value::Null() : Value::Text(value);
  }
  const ColumnKind kind = table_.columns()[column].kind;
  switch (kind) {
    case ColumnKind::kFloat: {
      const auto v = ParseFloat(raw.text);
      return v ? Value::Float(*v) : Value::Null();
    }
    case ColumnKind::kInt16:
    case ColumnKind::kInt32:
    case ColumnKind::kInt64: {
      const auto v = ParseInteger(raw.text);
      if (!v) return Value::Null();
      // The lower bound follows as -limit - 1, so kInt16 takes -32768 to 32767. For kInt64 the
      // test below never fails, as ParseInteger has already refused larger numbers.
      const int64_t limit = kind == ColumnKind::kInt16   ? INT16_MAX
                            : kind == ColumnKind::kInt32 ? INT32_MAX
                                                         : INT64_MAX;
      // A number the column cannot hold is not shown wrapped round.
      if (*v > limit || *v < -limit - 1) return Value::Null();
      return Value::Integer(*v);
    }
    case ColumnKind::kLogical: {
      const auto v = ParseLogical(raw.text);
      return v ? Value::Logical(*v) : Value::Null();
    }
    case ColumnKind::kDate: {
      const auto v = ParseDate(raw.text);
      return v ? Value::OfDate(*v) : Value::Null();
    }
    case ColumnKind::kTime: {
      const auto v = ParseTime(raw.text);
      return v ? Value::OfTime(*v) : Value::Null();
    }
    case ColumnKind::kTimestamp: {
      const auto v = ParseTimestamp(raw.text);
      return v ? Value::OfTimestamp(v->date, v->milliseconds) : Value::Null();
    }
    default: return Value::Null();
  }
}

}  // namespace

std::unique_ptr<TableSource> OpenTextTable(std::unique_ptr<io::ByteSource> data,
                                           std::unique_ptr<io::SiblingFiles> siblings,
                                           const OpenOptions& options) {
  auto schema_file = siblings->Open(".SCH");
  // The paths are read here while `data` is still owned; it is moved into the table only at the
  // end.
  if (!schema_file) throw MissingSchema(ExpectedSchemaPath(data->path()), data->path());
  TextSchema schema = ParseSchema(schema_file->bytes(), schema_file->path());
  // Checked after parsing, so that a schema that changed while it was read is not used. The parsed
  // schema owns its strings, so the file can be closed on return.
  io::ThrowIfChanged(schema_file.get(), "File");
  return std::make_unique<TextTable>(std::move(data), std::move(schema), options);
}

}  // namespace engine::text
