// The picture files of one page: each picture cell's bytes go to
// NAME_files/FIELD-POSITION.EXT beside the page NAME.html, named by the field
// and the record's position in the page's walk (from 1), so a file's name
// never depends on which of several linked pages its row lands in, nor on
// which thread composes the cell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/ttable.h"

namespace page {

class PictureFiles {
 public:
  // `base`: the page's path without ".html" (file system encoding);
  // `field_names`: the page's fields, in order. Nothing is made yet.
  PictureFiles(std::string base, const std::vector<std::string>& field_names);

  // Makes the folder, once, before any cell is composed. Throws
  // base::EFCreateError naming it.
  void MakeFolder() const;

  // Writes the picture that `bytes` of field `field` at `position` holds and
  // returns the cell's <img> element; empty, writing nothing, when the bytes
  // are no picture. Writes only its own file: cells may be composed on
  // several threads at once. Throws base::EWriteError naming the file.
  std::string Write(std::size_t field, std::size_t position, std::string_view bytes) const;

  // Whether cells of `field` may hold a picture.
  static bool MayHoldPicture(const table::TField& field);

 private:
  std::string folder_;              // the file system's spelling
  std::string href_folder_;         // as the page's links spell it, URL-escaped
  std::vector<std::string> stems_;  // per field: a file name part of its own
};

}  // namespace page
