/*
 * Picks the opener by the path's extension, reading the bytes only to tell the two .idx layouts
 * apart.
 */
#include <string>

#include "engine/bytes/byte_view.h"
#include "engine/dbase/index_file.h"
#include "engine/io/sibling_files.h"

namespace engine::dbase {

std::unique_ptr<IndexFile> OpenStandaloneIndex(std::unique_ptr<io::ByteSource> file, bool& known) {
  const std::string& path = file->path();
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a directory: data.d/cust has no extension.
  const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                              ? ""
                              : io::UpperAscii(path.substr(dot));
  known = true;
  if (ext == ".NDX") return OpenNdx(std::move(file));
  if (ext == ".NTX") return OpenNtx(std::move(file));
  if (ext == ".IDX") {
    const bytes::ByteView view(file->bytes());
    // A file too short to have byte 14 goes to OpenIdx, whose check for a whole header node fails.
    const bool compact = view.Has(14, 1) && (view.U8(14) & 0x20) != 0;
    return compact ? OpenCompactIdx(std::move(file)) : OpenIdx(std::move(file));
  }
  known = false;
  return nullptr;
}

}  // namespace engine::dbase
