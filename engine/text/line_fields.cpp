/*
 * Splits one line of a text table into views that point into the line itself, so they live only as
 * long as its buffer. Both cutters give the output one entry per schema field, whatever the line
 * holds. Doubled delimiters are only flagged during the cut, and UndoDoubling builds the cleaned
 * copy.
 */
#include "engine/text/line_fields.h"

namespace engine::text {

void CutFixed(std::string_view line, const TextSchema& schema, std::vector<RawField>& out) {
  out.resize(schema.fields.size());
  for (std::size_t i = 0; i < schema.fields.size(); ++i) {
    const FieldSpec& f = schema.fields[i];
    // substr throws for an offset past the line's end and silently shortens a slice that runs over
    // it.
    out[i] = {line.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width)), false};
  }
}

void CutVarying(std::string_view line, const TextSchema& schema, std::vector<RawField>& out) {
  out.assign(schema.fields.size(), RawField{});
  const char sep = schema.separator;
  std::size_t pos = 0;
  // After "a," pos equals the size and still yields an empty second field; size + 1 means the line
  // is used up.
  for (std::size_t i = 0; i < out.size() && pos <= line.size(); ++i) {
    if (schema.delimiter && pos < line.size() && line[pos] == *schema.delimiter) {
      const char delim = *schema.delimiter;
      const std::size_t start = pos + 1;
      std::size_t end = start;
      bool doubled = false;
      while (end < line.size()) {
        if (line[end] == delim) {
          if (end + 1 < line.size() && line[end + 1] == delim) {
            doubled = true;
            // Stepping over both keeps the second one from being taken as the closing delimiter.
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      out[i] = {line.substr(start, end - start), doubled};
      // Whatever stands between the closing delimiter and the separator is dropped.
      const std::size_t next = line.find(sep, end < line.size() ? end + 1 : end);
      pos = next == std::string_view::npos ? line.size() + 1 : next + 1;
      continue;
    }
    const std::size_t next = line.find(sep, pos);
    if (next == std::string_view::npos) {
      out[i] = {line.substr(pos), false};
      pos = line.size() + 1;
    } else {
      out[i] = {line.substr(pos, next - pos), false};
      pos = next + 1;
    }
  }
}

void UndoDoubling(std::string_view text, char delimiter, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == delimiter && i + 1 < text.size() && text[i + 1] == delimiter) ++i;
  }
}

}  // namespace engine::text
