/*
 * Chooses the engine's table kind from the upper-cased extension of a path, with Paradox as the
 * answer for whatever is not recognised.
 */
#include "table/table_kind.h"

namespace table {
namespace {

std::string UpperExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "data.dbf/orders" has no extension and
  // counts as Paradox.
  if (dot == std::string::npos || dot < name_start) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return ext;
}

}  // namespace

engine::TableKind TableKindFor(const std::string& path) {
  const std::string ext = UpperExtension(path);
  if (ext == ".DBF") return engine::TableKind::kDbase;
  if (ext == ".TXT") return engine::TableKind::kText;
  return engine::TableKind::kParadox;
}

}  // namespace table
