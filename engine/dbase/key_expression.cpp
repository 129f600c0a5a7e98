/*
 * Scans the expression once from left to right, stepping over quoted texts and numbers whole and
 * judging each name by the characters around it; the names returned are views into the caller's
 * text, repeats included.
 */
#include "engine/dbase/key_expression.h"

namespace engine::dbase {
namespace {

bool StartsName(char c) {
  // Where plain char is signed, a byte above 127 is negative and would fail the last test.
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}

bool InName(char c) { return StartsName(c) || (c >= '0' && c <= '9'); }

}  // namespace

std::vector<std::string_view> FieldNamesIn(std::string_view expression) {
  std::vector<std::string_view> names;
  std::size_t i = 0;
  const std::size_t n = expression.size();
  while (i < n) {
    const char c = expression[i];
    if (c == '\'' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const std::size_t end = expression.find(close, i + 1);
      // A quote that is never closed takes the rest of the expression with it.
      i = end == std::string_view::npos ? n : end + 1;
      continue;
    }
    if (c >= '0' && c <= '9') {
      // A number, digits and the letters of an exponent or a hexadecimal one.
      while (i < n && (InName(expression[i]) || expression[i] == '.')) ++i;
      continue;
    }
    if (!StartsName(c)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < n && InName(expression[i])) ++i;
    const std::string_view name = expression.substr(start, i - start);
    std::size_t after = i;
    while (after < n && expression[after] == ' ') ++after;
    const bool function = after < n && expression[after] == '(';
    // `after` is at most n, so substr cannot throw; CUST->NAME loses CUST here, and the scan goes
    // on to keep NAME.
    const bool alias = expression.substr(after, 2) == "->";
    const bool logical = start > 0 && expression[start - 1] == '.' && i < n && expression[i] == '.';
    if (!function && !alias && !logical) names.push_back(name);
  }
  return names;
}

}  // namespace engine::dbase
