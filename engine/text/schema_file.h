// The schema file (.sch) that describes a text table: an INI-like section with
// FILETYPE, CHARSET, DELIMITER, SEPARATOR and one FieldN line per field
// (docs/formats/text-tables.md).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::text {

enum class Layout : uint8_t { kFixed, kVarying };

enum class FieldType : uint8_t {
  kChar,
  kFloat,
  kNumber,  // 16-bit integer
  kLongInt,
  kInt64,
  kBool,
  kDate,
  kTime,
  kTimestamp,
  kMemo,
};

struct FieldSpec {
  std::string name;  // as the schema spells it, in the table's CHARSET
  FieldType type = FieldType::kChar;
  int width = 0;
  int decimals = 0;
  int64_t offset = 0;  // first character of the field in a fixed line
  int line = 0;        // where the schema describes it
};

struct TextSchema {
  Layout layout = Layout::kFixed;
  int code_page = 0;
  bool charset_named = false;     // CHARSET gave code_page, else it is the default driver's
  std::optional<char> delimiter;  // encloses texts in a varying file
  char separator = ',';
  std::vector<FieldSpec> fields;  // in FieldN order
  int64_t fixed_length = 0;       // the characters a fixed line must hold
};

// Parses the schema bytes; `path` names the schema file in errors. Throws
// EngineError ("Corrupt table/index header.", a reason, the file and the line).
TextSchema ParseSchema(std::span<const unsigned char> bytes, const std::string& path);

}  // namespace engine::text
