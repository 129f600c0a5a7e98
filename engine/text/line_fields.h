// Cutting one line of a text table into the raw text of each field: by
// position in a fixed file, by separator and delimiter in a varying one.
#pragma once

#include <string_view>
#include <vector>

#include "engine/text/schema_file.h"

namespace engine::text {

struct RawField {
  std::string_view text;            // between the delimiters when it had them
  bool doubled_delimiters = false;  // holds "" for one delimiter, to be undone
};

// The slices of a fixed line, which must hold schema.fixed_length characters
// (the caller checks).
void CutFixed(std::string_view line, const TextSchema& schema, std::vector<RawField>& out);

// The fields of a varying line, in order. A field missing at the end of the line
// is empty; fields beyond the schema's are ignored. An opening delimiter without
// a closing one runs to the end of the line.
void CutVarying(std::string_view line, const TextSchema& schema, std::vector<RawField>& out);

// `text` with every doubled delimiter made single, appended to `out`.
void UndoDoubling(std::string_view text, char delimiter, std::string& out);

}  // namespace engine::text
