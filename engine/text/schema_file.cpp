/*
 * Turns the bytes of a schema file into a TextSchema, or throws SchemaError with the path and line
 * number. Parser::Run walks the lines of the first section and hands each to Entry, which stores
 * what it reads in the parser's members. Finish runs last, because defaults, field order and fixed
 * offsets can be settled only once all entries are known. For FILETYPE, CHARSET, DELIMITER and
 * SEPARATOR the first line wins, while a repeated field number is an error.
 */
#include "engine/text/schema_file.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/io/sibling_files.h"
#include "engine/text/charset_names.h"
#include "engine/text/text_errors.h"
#include "engine/text/text_lines.h"

namespace engine::text {
namespace {

// More fields than any table of the old engines could hold; the cap keeps a
// damaged schema from making us lay out millions of columns.
constexpr std::size_t kMaxFields = 4096;
constexpr int kMaxWidth = 65535;
constexpr int kMaxDecimals = 64;
// Offsets and the sum of 4096 widths of 65535 (about 268 million) both stay far inside int64_t, so
// the layout arithmetic cannot overflow.
constexpr int64_t kMaxOffset = int64_t{1} << 31;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// People copy the annotated sample of the old documentation, "FILETYPE = FIXED
// // Format": a "//" after a blank starts a remark.
std::string_view DropRemark(std::string_view s) {
  // Starts at 1 because a remark needs a blank before it, so a value that begins with "//" is kept
  // whole.
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == '/' && s[i + 1] == '/' && IsBlank(s[i - 1])) return Trim(s.substr(0, i));
  }
  return s;
}

// A short excerpt of file text for a message.
std::string Quote(std::string_view s) {
  constexpr std::size_t kMax = 40;
  std::string out = "'" + std::string(s.substr(0, kMax));
  if (s.size() > kMax) out += "...";
  return out + "'";
}

// The whole trimmed text must be a number from 0 to `max`: "12" passes, while "12a" fails because
// from_chars stops before the end.
std::optional<int64_t> ParseCount(std::string_view s, int64_t max) {
  s = Trim(s);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value < 0 || value > max) {
    return std::nullopt;
  }
  return value;
}

// DELIMITER and SEPARATOR hold one character. A blank or a tab can only be
// written bare after the "=", so an all-blank value is that character; "#9",
// "^I", "TAB" and a quoted character are accepted for the unprintable ones.
std::optional<char> ParseCharacter(std::string_view raw) {
  const std::string_view v = Trim(raw);
  if (v.empty()) {
    // Nothing at all after the "=" gives no character, which Finish reads as "no delimiter" for
    // DELIMITER and as the default comma for SEPARATOR.
    if (raw.empty()) return std::nullopt;
    return raw.back();
  }
  if (v.size() == 1) return v[0];
  if (v.size() == 3 && (v[0] == '"' || v[0] == '\'') && v[2] == v[0]) return v[1];
  if (v[0] == '#') {
    // "#9" gives a tab; "#0" and "#300" are out of range and fall through to the last line, which
    // returns the "#" itself.
    if (auto code = ParseCount(v.substr(1), 255); code && *code > 0) return static_cast<char>(*code);
  }
  // A control character is its letter's code less that of "@": "^I" is 73 - 64 = 9, a tab. Only
  // capitals match.
  if (v.size() == 2 && v[0] == '^' && v[1] >= '@' && v[1] <= '_') return static_cast<char>(v[1] - '@');
  const std::string upper = io::UpperAscii(std::string(v));
  if (upper == "TAB") return '\t';
  if (upper == "SPACE" || upper == "BLANK") return ' ';
  // Longer text counts by its first character, so a remark after the value does no harm: "| //
  // bar" gives "|".
  return v[0];
}

std::optional<FieldType> ParseType(std::string_view name) {
  struct Named {
    std::string_view name;
    FieldType type;
  };
  static constexpr Named kTypes[] = {
      {"CHAR", FieldType::kChar},           {"FLOAT", FieldType::kFloat},     {"NUMBER", FieldType::kNumber},
      {"SHORT", FieldType::kNumber},        {"LONGINT", FieldType::kLongInt}, {"INT64", FieldType::kInt64},
      {"BOOL", FieldType::kBool},           {"DATE", FieldType::kDate},       {"TIME", FieldType::kTime},
      {"TIMESTAMP", FieldType::kTimestamp}, {"MEMO", FieldType::kMemo},
  };
  const std::string upper = io::UpperAscii(std::string(name));
  for (const Named& t : kTypes) {
    if (t.name == upper) return t.type;
  }
  return std::nullopt;
}

// A field with the number from its key, kept until Finish can sort by it.
struct Numbered {
  int64_t number;
  FieldSpec spec;
};

// Good for one Run, since Finish moves the schema out. It keeps a view of the bytes and a
// reference to the path, so both must outlive it.
class Parser {
 public:
  Parser(std::span<const unsigned char> bytes, const std::string& path)
      : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path_(path) {}

  TextSchema Run() {
    // With a UTF-8 byte order mark left in place, the first line would not begin with "[", and the
    // next section would be taken for the first.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    LineSplitter lines(text_);
    std::string_view line;
    bool in_section = false;
    while (lines.Next(line)) {
      const int number = lines.number();
      const std::string_view trimmed = Trim(line);
      if (trimmed.empty() || trimmed[0] == ';') continue;
      if (trimmed[0] == '[') {
        // One table per schema: a second section belongs to nobody we read.
        if (in_section) break;
        in_section = true;
        continue;
      }
      // Passes the untrimmed line, because a blank or tab after the "=" may be the value of
      // DELIMITER or SEPARATOR. Entries before any section heading are read too.
      Entry(line, number);
    }
    return Finish();
  }

 private:
  void Entry(std::string_view line, int number) {
    const std::size_t eq = line.find('=');
    // Lines without "=" and unknown keys are skipped without an error.
    if (eq == std::string_view::npos) return;
    const std::string key = io::UpperAscii(std::string(Trim(line.substr(0, eq))));
    const std::string_view raw = line.substr(eq + 1);
    if (key == "FILETYPE") {
      if (!filetype_line_) Filetype(DropRemark(Trim(raw)), number);
    } else if (key == "CHARSET") {
      // An unknown name stores 0, which still counts as named, so Finish does not replace it with
      // the default code page.
      if (!charset_) charset_ = CodePageOfCharset(DropRemark(Trim(raw)));
    } else if (key == "DELIMITER") {
      if (!delimiter_seen_) delimiter_ = ParseCharacter(raw);
      // Set even when no character was found, so that an empty value differs from an absent key.
      delimiter_seen_ = true;
    } else if (key == "SEPARATOR") {
      if (!separator_seen_) separator_ = ParseCharacter(raw);
      separator_seen_ = true;
    } else if (key.size() > 5 && key.compare(0, 5, "FIELD") == 0) {
      // A key such as "FIELDS" has no number after "FIELD" and is ignored, not reported.
      if (auto n = ParseCount(std::string_view(key).substr(5), 999'999'999)) {
        Field(*n, DropRemark(Trim(raw)), number);
      }
    }
  }

  void Filetype(std::string_view value, int number) {
    filetype_line_ = number;
    const std::string upper = io::UpperAscii(std::string(value));
    if (upper == "FIXED") {
      schema_.layout = Layout::kFixed;
    } else if (upper == "VARYING") {
      schema_.layout = Layout::kVarying;
    } else {
      throw SchemaError(path_, number, "Unknown FILETYPE " + Quote(value) + ": FIXED or VARYING expected.");
    }
  }

  void Field(int64_t n, std::string_view value, int number) {
    if (fields_.size() >= kMaxFields) throw SchemaError(path_, number, "Too many fields.");
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = value.find(',', start);
      // For the last part the count is npos, which takes the rest of the value.
      // "ID,LONGINT,11,0,5" gives name, type, width, decimals and offset; the last two may be left
      // out or empty.
      parts.push_back(Trim(value.substr(start, comma == std::string_view::npos ? comma : comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    const std::string label = "Field" + std::to_string(n);
    if (parts.size() < 3) {
      throw SchemaError(path_, number, label + " needs a name, a type and a width.");
    }
    FieldSpec spec;
    spec.line = number;
    spec.name = std::string(parts[0]);
    if (spec.name.empty()) throw SchemaError(path_, number, label + " has no name.");
    const auto type = ParseType(parts[1]);
    if (!type) throw SchemaError(path_, number, "Unknown field type " + Quote(parts[1]) + ".");
    spec.type = *type;
    const auto width = ParseCount(parts[2], kMaxWidth);
    if (!width) throw SchemaError(path_, number, label + " has a bad width " + Quote(parts[2]) + ".");
    spec.width = static_cast<int>(*width);
    if (parts.size() > 3 && !parts[3].empty()) {
      const auto decimals = ParseCount(parts[3], kMaxDecimals);
      if (!decimals) throw SchemaError(path_, number, label + " has bad decimals " + Quote(parts[3]) + ".");
      spec.decimals = static_cast<int>(*decimals);
    }
    if (parts.size() > 4 && !parts[4].empty()) {
      const auto offset = ParseCount(parts[4], kMaxOffset);
      if (!offset) throw SchemaError(path_, number, label + " has a bad offset " + Quote(parts[4]) + ".");
      spec.offset = *offset;
    }
    // Compares numbers, not spellings, so "Field1" and "Field01" clash. The cap on fields keeps
    // this scan of all earlier ones affordable.
    for (const Numbered& f : fields_) {
      if (f.number == n) throw SchemaError(path_, number, label + " is described twice.");
    }
    fields_.push_back({n, std::move(spec)});
  }

  TextSchema Finish() {
    if (!filetype_line_) throw SchemaError(path_, 0, "FILETYPE is missing: FIXED or VARYING expected.");
    if (fields_.empty()) throw SchemaError(path_, 0, "No field is described.");
    // Column order follows the field numbers, not the order of lines, and gaps in the numbering
    // are allowed.
    std::stable_sort(fields_.begin(), fields_.end(),
                     [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
    for (Numbered& f : fields_) schema_.fields.push_back(std::move(f.spec));
    schema_.code_page = charset_.value_or(kDefaultCharsetCodePage);
    schema_.charset_named = charset_.has_value();
    if (schema_.layout == Layout::kVarying) {
      schema_.separator = separator_.value_or(',');
      // An absent key means the double quote; a key that is present but empty means no delimiter.
      schema_.delimiter = delimiter_seen_ ? delimiter_ : std::optional<char>('"');
      // If both were the same character, CutVarying would take a separator at the start of a field
      // for an opening delimiter, so the separator wins.
      if (schema_.delimiter == schema_.separator) schema_.delimiter.reset();
    } else {
      LayOutFixed();
    }
    return std::move(schema_);
  }

  // Schemas written without offsets (all zero) mean the fields follow each other.
  void LayOutFixed() {
    auto& fields = schema_.fields;
    // A single field at offset 0 is already in place, so only two or more zeros are read as
    // missing offsets.
    const bool no_offsets =
        fields.size() > 1 &&
        std::all_of(fields.begin(), fields.end(), [](const FieldSpec& f) { return f.offset == 0; });
    int64_t next = 0;
    for (FieldSpec& f : fields) {
      if (no_offsets) f.offset = next;
      next = f.offset + f.width;
      // Widths 10, 5 and 8 without offsets start at 0, 10 and 15 and give a length of 23. Written
      // offsets may come in any order, so the length is the furthest end, not the last field's;
      // CutFixed relies on it to stay inside the line.
      schema_.fixed_length = std::max(schema_.fixed_length, next);
    }
  }

  std::string_view text_;
  const std::string& path_;
  TextSchema schema_;
  std::vector<Numbered> fields_;
  // Only whether it is set matters: it marks that FILETYPE was seen.
  std::optional<int> filetype_line_;
  std::optional<int> charset_;
  std::optional<char> delimiter_;
  std::optional<char> separator_;
  bool delimiter_seen_ = false;
  bool separator_seen_ = false;
};

}  // namespace

TextSchema ParseSchema(std::span<const unsigned char> bytes, const std::string& path) {
  return Parser(bytes, path).Run();
}

}  // namespace engine::text
