/*
 * Merges the texts of an engine error into one message and builds from it the EDBEngineError the
 * component throws, carrying the status and paths along.
 */
#include "table/engine_message.h"

#include <algorithm>
#include <cstdio>

#include "base/case_fold.h"

namespace table {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string EngineMessage(uint16_t status, const std::vector<std::string>& texts) {
  std::vector<std::string> seen;
  std::string message;
  for (const auto& raw : texts) {
    const std::string text = Trim(raw);
    if (text.empty()) continue;
    // The folded copy serves only the comparison, while the message keeps the first spelling:
    // "Disk full" followed by "DISK FULL" gives just "Disk full".
    std::string folded = base::FoldCase(text, base::TextEncoding::kWindows1251);
    if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
    seen.push_back(std::move(folded));
    if (!message.empty()) message += "\r\n";
    message += text;
  }
  // Reached with an empty list or when each text was blank; status 0x2B then gives "BDE error
  // $002B".
  if (message.empty()) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "BDE error $%.4X", static_cast<unsigned>(status));
    message = buffer;
  }
  return message;
}

EDBEngineError ToDBEngineError(const engine::EngineError& error) {
  return EDBEngineError(error.status(), EngineMessage(error.status(), error.texts()), error.paths());
}

}  // namespace table
