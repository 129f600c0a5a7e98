/*
 * Joins a report's lines into the exception's message, keeps them separately too, and strips the
 * file line again for companion reports.
 */
#include "engine/engine_error.h"

#include <utility>

#include "base/cp1251.h"

namespace engine {
namespace {

std::string Join(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) {
    if (!out.empty()) out += "\r\n";
    out += t;
  }
  return out;
}

}  // namespace

// The base is built before the members, so Join reads texts before it is moved away.
EngineError::EngineError(uint16_t status, std::vector<std::string> texts, std::vector<std::string> paths)
    : base::Exception(Join(texts), std::move(paths)), status_(status), texts_(std::move(texts)) {}

std::string PathLine(const std::string& label, const std::string& path) {
  return label + ": " + base::Utf8ToCp1251(path);
}

EngineError MakeError(uint16_t status, const std::string& text, const std::string& label,
                      const std::string& path) {
  // Without a label the path goes into neither the lines nor the path list.
  if (label.empty()) return EngineError(status, {text});
  return EngineError(status, {text, PathLine(label, path)}, {path});
}

std::string OpenTrouble(const EngineError& error) {
  const auto& texts = error.texts();
  // Three lines keep two; a lone line is kept, so the reason is not empty.
  const std::size_t kept = texts.size() > 1 ? texts.size() - 1 : texts.size();
  std::string why;
  for (std::size_t i = 0; i < kept; ++i) why += (i > 0 ? " " : "") + texts[i];
  return why;
}

}  // namespace engine
