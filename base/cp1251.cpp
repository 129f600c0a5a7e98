/*
 * Maps between Windows-1251 bytes and code points in three ranges: ASCII is the same in both,
 * 0xC0..0xFF run parallel to U+0410..U+044F, and the 64 bytes between go through kUpper, indexed
 * by byte one way and searched by code point the other. The two text functions walk their input
 * through this mapping and the UTF-8 reader and writer.
 */
#include "base/cp1251.h"

#include <array>
#include <cstdint>

#include "base/utf8.h"

namespace base {
namespace {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kUpper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

}  // namespace

char32_t Cp1251ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kUpper[byte - 0x80];
}

char UnicodeToCp1251(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
  // U+00A0 has its own entry in kUpper, so only the other two need a case. The way back gives
  // U+00A0 for all three.
  if (cp == 0x2007 || cp == 0x202F) return static_cast<char>(0xA0);
  for (std::size_t i = 0; i < kUpper.size(); ++i) {
    // U+20AC stands at index 8, which gives byte 0x88.
    if (kUpper[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  // Two bytes suit Cyrillic letters; signs such as U+20AC take three, so the string may still
  // grow.
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(Cp1251ToUnicode(static_cast<unsigned char>(c)), out);
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t cp = 0;
    const std::size_t n = ReadUtf8(text, cp);
    // A byte that starts no character is one '?': an overlong '/' must not pass as one.
    out.push_back(n == 0 ? '?' : UnicodeToCp1251(cp));
    text.remove_prefix(n == 0 ? 1 : n);
  }
  return out;
}

}  // namespace base
