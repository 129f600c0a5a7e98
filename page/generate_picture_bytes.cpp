/*
 * Recognises picture data by its leading bytes and, for bitmaps, by the header fields that follow.
 * PictureOf tries the fixed signatures first, then a complete bitmap file, then a bitmap without
 * its file header, for which it builds the 14 bytes to put in front. The body it returns is a view
 * of the caller's bytes, so they must outlive the result.
 */
#include "page/generate_picture_bytes.h"

#include <cstdint>

namespace page {
namespace {

// Reads low byte first and checks no bounds: the caller makes sure that at + 1 is inside `b`. The
// unsigned char step keeps bytes above 0x7F from sign-extending.
uint32_t U16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1]))
                                                 << 8;
}
uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

bool StartsWith(std::string_view bytes, std::string_view magic) {
  return bytes.substr(0, magic.size()) == magic;
}

// The bytes from a bitmap's header on to its pixels (header, masks, palette)
// when `dib` starts with a plausible bitmap header (core or info); nullopt
// otherwise. Text that merely starts with "BM" fails here.
std::optional<uint64_t> HeaderAndPalette(std::string_view dib) {
  if (dib.size() < 16) return std::nullopt;
  const uint32_t size = U32(dib, 0);
  if (size == 12) {
    const uint32_t planes = U16(dib, 8), bits = U16(dib, 10);
    if (planes != 1 || U16(dib, 4) == 0 || U16(dib, 6) == 0) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return std::nullopt;
    // Palette entries here take 3 bytes: 8 bits give 3 << 8 = 768, so 780 with the header; 24 bits
    // have no palette.
    return 12 + (bits <= 8 ? 3u << bits : 0u);
  }
  if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124) return std::nullopt;
  if (dib.size() < 40) return std::nullopt;
  const auto width = static_cast<int32_t>(U32(dib, 4));
  const auto height = static_cast<int32_t>(U32(dib, 8));
  const uint32_t planes = U16(dib, 12), bits = U16(dib, 14), compression = U32(dib, 16), used = U32(dib, 32);
  // A negative height passes, as it marks a bitmap stored top row first.
  if (planes != 1 || width <= 0 || height == 0) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  if (used > 256 && bits <= 8) return std::nullopt;
  // A used count of 0 means the full palette: 8 bits give 256 entries of 4 bytes, so a 40-byte
  // header returns 1064.
  const uint64_t colours = used != 0 ? used : bits <= 8 ? uint64_t{1} << bits : 0;
  // Only the 40-byte header keeps its colour masks outside itself.
  const uint64_t masks = size != 40 ? 0 : compression == 3 ? 12 : compression == 6 ? 16 : 0;
  return size + masks + 4 * colours;
}

}  // namespace

std::optional<PictureBytes> PictureOf(std::string_view bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return PictureBytes{"png", {}, bytes};
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return PictureBytes{"jpg", {}, bytes};
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return PictureBytes{"gif", {}, bytes};
  if (StartsWith(bytes, "BM") && bytes.size() > 14 && HeaderAndPalette(bytes.substr(14))) {
    return PictureBytes{"bmp", {}, bytes};
  }
  const auto head = HeaderAndPalette(bytes);
  // The 32-bit file size written below also counts the 14 added bytes, hence the upper limit.
  if (!head || *head > bytes.size() || bytes.size() > UINT32_MAX - 14) return std::nullopt;
  std::string header = "BM";
  const auto put32 = [&header](uint64_t v) {
    for (int i = 0; i < 4; ++i) header += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(14 + bytes.size());
  put32(0);  // two reserved words
  put32(14 + *head);
  return PictureBytes{"bmp", std::move(header), bytes};
}

}  // namespace page
