// Telling a picture by its first bytes: the blobs of graphic, binary and
// general fields become picture files only when their bytes are a BMP, PNG,
// JPEG or GIF picture a browser shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace page {

struct PictureBytes {
  const char* extension;  // without the dot: "png", "jpg", "gif", "bmp"
  // Written before `body`: the 14-byte file header of a bitmap stored
  // without one, which no browser shows bare; empty otherwise.
  std::string file_header;
  std::string_view body;
};

// nullopt for bytes that are no picture of those kinds (an OLE object, text,
// a damaged bitmap header).
std::optional<PictureBytes> PictureOf(std::string_view bytes);

}  // namespace page
