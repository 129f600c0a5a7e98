/*
 * Raises FileChanged with the path converted to Windows-1251 in the text, unconverted in the path
 * list.
 */
#include "engine/engine_error.h"
#include "engine/io/byte_source.h"

namespace engine::io {

void ThrowChanged(const ByteSource& source, const char* label) {
  throw FileChanged(status::kCorruptFile, {"File changed while being read.", PathLine(label, source.path())},
                    {source.path()});
}

}  // namespace engine::io
