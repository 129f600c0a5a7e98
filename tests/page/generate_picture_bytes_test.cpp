// Which bytes are a picture, and the file header a bare bitmap gains: its
// offset to the pixels must step over the header, the colour masks and the
// palette exactly, or the picture shows in the wrong colours.
#include "page/generate_picture_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

void Put(std::string& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bitmap header of `size` bytes followed by `rest` bytes of palette and pixels.
std::string Dib(uint32_t size, uint16_t bits, uint32_t compression = 0, uint32_t used = 0,
                std::size_t rest = 64) {
  std::string b(size + rest, '\0');
  Put(b, 0, size, 4);
  if (size == 12) {
    Put(b, 4, 2, 2);
    Put(b, 6, 2, 2);
    Put(b, 8, 1, 2);
    Put(b, 10, bits, 2);
    return b;
  }
  Put(b, 4, 2, 4);
  Put(b, 8, static_cast<uint32_t>(-2), 4);  // top-down
  Put(b, 12, 1, 2);
  Put(b, 14, bits, 2);
  Put(b, 16, compression, 4);
  Put(b, 32, used, 4);
  return b;
}

uint32_t U32(const std::string& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

TEST(PictureBytes, ABareBitmapGainsAFileHeaderPointingAtItsPixels) {
  struct Case {
    const char* what;
    std::string dib;
    uint32_t pixels;
  };
  const Case cases[] = {
      {"8-bit, colours used 0", Dib(40, 8, 0, 0, 1100), 14 + 40 + 1024},
      {"4-bit, 16 used", Dib(40, 4, 0, 16), 14 + 40 + 64},
      {"8-bit, 20 used", Dib(40, 8, 0, 20, 200), 14 + 40 + 80},
      {"24-bit", Dib(40, 24), 14 + 40},
      {"16-bit with masks", Dib(40, 16, 3), 14 + 40 + 12},
      {"32-bit with alpha masks", Dib(40, 32, 6), 14 + 40 + 16},
      {"V5 header keeps its masks", Dib(124, 32, 3), 14 + 124},
      {"V4 header, 1-bit", Dib(108, 1), 14 + 108 + 8},
      {"OS/2 core header, 8-bit", Dib(12, 8, 0, 0, 800), 14 + 12 + 768},
  };
  for (const Case& c : cases) {
    const auto picture = page::PictureOf(c.dib);
    ASSERT_TRUE(picture) << c.what;
    EXPECT_STREQ(picture->extension, "bmp");
    ASSERT_EQ(picture->file_header.size(), 14u) << c.what;
    EXPECT_EQ(picture->file_header.substr(0, 2), "BM");
    EXPECT_EQ(U32(picture->file_header, 2), 14 + c.dib.size()) << c.what;
    EXPECT_EQ(U32(picture->file_header, 6), 0u);
    EXPECT_EQ(U32(picture->file_header, 10), c.pixels) << c.what;
    EXPECT_EQ(picture->body.size(), c.dib.size());
  }
}

TEST(PictureBytes, PicturesAreToldByTheirFirstBytesAndNothingElseIsOne) {
  const std::string bmp = "BM" + std::string(12, '\0') + Dib(40, 24);
  struct Case {
    std::string bytes;
    const char* extension;  // nullptr: no picture
  };
  const Case cases[] = {
      {"\x89PNG\r\n\x1A\n....", "png"},
      {"\xFF\xD8\xFF\xE0....", "jpg"},
      {"GIF89a....", "gif"},
      {"GIF87a....", "gif"},
      {bmp, "bmp"},
      {"BM but a line of text, no bitmap after it", nullptr},
      {std::string("\x01\x00\x00\x02", 4) + "an OLE object", nullptr},
      {"GIF90a....", nullptr},
      {"", nullptr},
      {Dib(40, 8, 0, 0, 10), nullptr},  // its palette runs past the end
      {Dib(40, 7), nullptr},            // no such bit count
      {Dib(40, 8, 0, 300), nullptr},    // more colours than 8 bits hold
  };
  for (const Case& c : cases) {
    const auto picture = page::PictureOf(c.bytes);
    if (c.extension == nullptr) {
      EXPECT_FALSE(picture) << c.bytes;
      continue;
    }
    ASSERT_TRUE(picture) << c.bytes;
    EXPECT_STREQ(picture->extension, c.extension);
    EXPECT_TRUE(picture->file_header.empty());
    EXPECT_EQ(picture->body, c.bytes);
  }
}

}  // namespace
