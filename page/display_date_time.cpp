#include "page/display_date_time.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "page/display_buffer.h"
#include "page/display_regional.h"

namespace page::display {
namespace {

constexpr uint32_t kMsPerDay = 86'400'000;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void AppendDate(const engine::Date& date, const ports::RegionalSettings& regional, std::string& text) {
  CellBuffer out(text);
  const std::string_view pattern = regional.short_date_format;
  const std::string_view separator = OneChar(regional.date_separator);
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = pattern.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
      out.Put(pattern.substr(i + 1, end - i - 1));
      i = end == pattern.size() ? end : end + 1;
      continue;
    }
    if (c == '/') {
      out.Put(separator);
      ++i;
      continue;
    }
    const char letter = Lower(c);
    if (letter != 'd' && letter != 'm' && letter != 'y') {
      out.Put(c);
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && Lower(pattern[i + run]) == letter) ++run;
    if (letter == 'd' && run <= 2) {
      out.PutNumber(date.day, static_cast<int>(run));
    } else if (letter == 'm' && run <= 2) {
      out.PutNumber(date.month, static_cast<int>(run));
    } else if (letter == 'y' && run <= 2) {
      out.PutNumber(static_cast<uint64_t>(std::abs(date.year % 100)), 2);
    } else if (letter == 'y' && run <= 4) {
      // The readers keep years to 1..9999; a sign keeps any other one readable.
      if (date.year < 0) out.Put('-');
      out.PutNumber(static_cast<uint64_t>(std::abs(static_cast<int64_t>(date.year))), 4);
    } else {
      out.Put(pattern.substr(i, run));
    }
    i += run;
  }
}

void AppendTime(uint32_t milliseconds, const ports::RegionalSettings& regional, std::string& text) {
  CellBuffer out(text);
  const uint32_t seconds_of_day = milliseconds % kMsPerDay / 1000;
  const uint32_t hour = seconds_of_day / 3600;
  const bool twelve = !regional.clock_24_hour;
  const std::string& marker = hour < 12 ? regional.am_string : regional.pm_string;
  if (twelve && regional.marker_in_front) {
    out.Put(marker);
    out.Put(' ');
  }
  uint32_t shown = hour;
  if (twelve && hour == 0) shown = 12;
  if (twelve && hour > 12) shown = hour - 12;
  out.PutNumber(shown, regional.hours_leading_zero ? 2 : 1);
  const std::string_view separator = OneChar(regional.time_separator);
  out.Put(separator);
  out.PutNumber(seconds_of_day / 60 % 60, 2);
  out.Put(separator);
  out.PutNumber(seconds_of_day % 60, 2);
  if (twelve && !regional.marker_in_front) {
    out.Put(' ');
    out.Put(marker);
  }
}

void AppendTimestamp(const engine::Date& date, uint32_t milliseconds, const ports::RegionalSettings& regional,
                     std::string& out) {
  AppendDate(date, regional, out);
  if (milliseconds % kMsPerDay < 1000) return;
  out += ' ';
  AppendTime(milliseconds, regional, out);
}

}  // namespace page::display
