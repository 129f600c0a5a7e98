/*
 * Turns dates and times of day into display text under the regional settings. The pattern is read
 * once into steps when a DatePattern is built, and AppendDate then replays those steps for each
 * date without parsing again. Building also sums the most text the steps can produce, and that sum
 * is what lets the step writers run through a bare pointer with no bounds checks. Times need no
 * pattern: AppendTime composes them from the clock flags through a CellBuffer, and AppendTimestamp
 * joins the two.
 */
#include "page/display_date_time.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "page/display_buffer.h"
#include "page/display_regional.h"

namespace page::display {
namespace {

constexpr uint32_t kMsPerDay = 86'400'000;

// Folds ASCII letters only, so the result depends on no locale and bytes of multi-byte characters
// pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A step's text, written straight into room enough (StepRoom): a date cell is
// a handful of characters, and a buffered put per step cost several times the
// digits themselves.
char* WriteTwoDigits(unsigned n, bool pad, char* p) {
  if (n >= 100) return std::to_chars(p, p + 3, n).ptr;  // a day or month byte, 255 at most
  if (n >= 10 || pad) *p++ = static_cast<char>('0' + n / 10);
  *p++ = static_cast<char>('0' + n % 10);
  return p;
}

char* WriteStep(const DateStep& step, std::string_view pattern, const table::Date& date,
                std::string_view separator, char* p) {
  switch (step.kind) {
    case DateStep::kLiteral:
      std::memcpy(p, pattern.data() + step.offset, step.length);
      return p + step.length;
    case DateStep::kSeparator:
      // One character at most (OneChar): no library call for it.
      for (char c : separator) *p++ = c;
      return p;
    case DateStep::kDay: return WriteTwoDigits(date.day, false, p);
    case DateStep::kDay2: return WriteTwoDigits(date.day, true, p);
    case DateStep::kMonth: return WriteTwoDigits(date.month, false, p);
    case DateStep::kMonth2: return WriteTwoDigits(date.month, true, p);
    // The remainder keeps the year's sign, so abs comes after it: 2005 gives 05, and -5 gives 05
    // as well.
    case DateStep::kYear2: return WriteTwoDigits(static_cast<unsigned>(std::abs(date.year % 100)), true, p);
    case DateStep::kYear4: {
      if (date.year < 0) *p++ = '-';
      // Widened before abs, because the most negative 32-bit year has no positive counterpart in
      // 32 bits.
      const auto year = static_cast<uint64_t>(std::abs(static_cast<int64_t>(date.year)));
      if (year > 9999) return std::to_chars(p, p + 10, year).ptr;
      // Years up to 9999 are padded to four digits, so 45 becomes 0045.
      p[0] = static_cast<char>('0' + year / 1000);
      p[1] = static_cast<char>('0' + year / 100 % 10);
      p[2] = static_cast<char>('0' + year / 10 % 10);
      p[3] = static_cast<char>('0' + year % 10);
      return p + 4;
    }
  }
  return p;
}

// An upper bound on what WriteStep writes for the same step. The two must change together: a bound
// too small here lets WriteStep run past its room. The default of 3 covers a day or month byte of
// 100 or more.
std::size_t StepRoom(const DateStep& step, std::string_view separator) {
  switch (step.kind) {
    case DateStep::kLiteral: return step.length;
    case DateStep::kSeparator: return separator.size();
    case DateStep::kYear2: return 2;
    case DateStep::kYear4: return 11;  // a sign and ten digits
    default: return 3;
  }
}

constexpr std::size_t kDirectRoom = 64;

}  // namespace

std::size_t NextDateStep(std::string_view pattern, std::size_t i, DateStep& step) {
  const char c = pattern[i];
  if (c == '\'' || c == '"') {
    const std::size_t close = pattern.find(c, i + 1);
    // An unclosed quote takes the rest of the pattern as literal text; a closed one is stepped
    // over, and an empty pair gives a literal of length 0.
    const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
    step = {DateStep::kLiteral, i + 1, end - i - 1};
    return end == pattern.size() ? end : end + 1;
  }
  if (c == '/') {
    step = {DateStep::kSeparator, i, 0};
    return i + 1;
  }
  const char letter = Lower(c);
  if (letter != 'd' && letter != 'm' && letter != 'y') {
    step = {DateStep::kLiteral, i, 1};
    return i + 1;
  }
  // Letters are compared after folding, so "dD" is one run of two.
  std::size_t run = 1;
  while (i + run < pattern.size() && Lower(pattern[i + run]) == letter) ++run;
  if (letter == 'd' && run <= 2) {
    step = {run == 1 ? DateStep::kDay : DateStep::kDay2, i, run};
  } else if (letter == 'm' && run <= 2) {
    step = {run == 1 ? DateStep::kMonth : DateStep::kMonth2, i, run};
  } else if (letter == 'y' && run <= 4) {
    step = {run <= 2 ? DateStep::kYear2 : DateStep::kYear4, i, run};
  } else {
    step = {DateStep::kLiteral, i, run};
  }
  return i + run;
}

DatePattern::DatePattern(const ports::RegionalSettings& regional)
    : pattern_(regional.short_date_format), separator_(OneChar(regional, regional.date_separator)) {
  // The loop ends because NextDateStep returns an index past i each time. For "dd.MM.yyyy" the
  // steps are day, literal, month, literal, year, and longest_ becomes 3 + 1 + 3 + 1 + 11 = 19.
  // Steps hold offsets into pattern_, not pointers, so they stay valid when the object is copied.
  // Quoted text does not merge with its neighbours, since the quote mark leaves a gap between the
  // offsets.
  for (std::size_t i = 0; i < pattern_.size();) {
    DateStep step;
    i = NextDateStep(pattern_, i, step);
    // Neighbouring literal characters become one step.
    if (step.kind == DateStep::kLiteral && !steps_.empty() && steps_.back().kind == DateStep::kLiteral &&
        steps_.back().offset + steps_.back().length == step.offset) {
      steps_.back().length += step.length;
    } else {
      steps_.push_back(step);
    }
  }
  for (const DateStep& step : steps_) longest_ += StepRoom(step, separator_);
}

void AppendDate(const table::Date& date, const DatePattern& pattern, std::string& text) {
  // The text goes into room on the stack, or for a pattern too long for that
  // in place behind the text.
  char buf[kDirectRoom];
  const bool on_stack = pattern.longest_ <= kDirectRoom;
  if (!on_stack) text.resize(text.size() + pattern.longest_);
  // Taken after the resize, which may move the string's storage.
  char* p = on_stack ? buf : text.data() + text.size() - pattern.longest_;
  // Held here, so that no write through `p` makes them read again.
  const table::Date day = date;
  const std::string_view source = pattern.pattern_;
  const std::string_view separator = pattern.separator_;
  for (const DateStep& step : pattern.steps_) p = WriteStep(step, source, day, separator, p);
  if (on_stack) {
    text.append(buf, p);
  } else {
    // Cuts off the part of the reserved room that the steps did not use.
    text.resize(static_cast<std::size_t>(p - text.data()));
  }
}

void AppendTime(uint32_t milliseconds, const ports::RegionalSettings& regional, std::string& text) {
  CellBuffer out(text);
  // Wraps at a full day and drops the milliseconds: 45,296,789 gives 45,296 seconds, shown as
  // 12:34:56.
  const uint32_t seconds_of_day = milliseconds % kMsPerDay / 1000;
  const uint32_t hour = seconds_of_day / 3600;
  const bool twelve = !regional.clock_24_hour;
  const std::string& marker = hour < 12 ? regional.am_string : regional.pm_string;
  if (twelve && regional.marker_in_front) {
    out.Put(marker);
    out.Put(' ');
  }
  uint32_t shown = hour;
  // Hour 12 matches neither case and stays 12, with the PM string chosen above.
  if (twelve && hour == 0) shown = 12;
  if (twelve && hour > 12) shown = hour - 12;
  out.PutNumber(shown, regional.hours_leading_zero ? 2 : 1);
  const std::string_view separator = OneChar(regional, regional.time_separator);
  out.Put(separator);
  out.PutNumber(seconds_of_day / 60 % 60, 2);
  out.Put(separator);
  out.PutNumber(seconds_of_day % 60, 2);
  if (twelve && !regional.marker_in_front) {
    out.Put(' ');
    out.Put(marker);
  }
}

void AppendTimestamp(const table::Date& date, uint32_t milliseconds, const DatePattern& pattern,
                     const ports::RegionalSettings& regional, std::string& out) {
  AppendDate(date, pattern, out);
  // Tests for less than one second into the day, not for zero, because 999 ms would still read as
  // midnight.
  if (milliseconds % kMsPerDay < 1000) return;
  out += ' ';
  AppendTime(milliseconds, regional, out);
}

}  // namespace page::display
