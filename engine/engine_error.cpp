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

EngineError::EngineError(uint16_t status, std::vector<std::string> texts)
    : base::Exception(Join(texts)), status_(status), texts_(std::move(texts)) {}

EngineError MakeError(uint16_t status, const std::string& text, const std::string& label,
                      const std::string& path) {
  std::vector<std::string> texts{text};
  if (!label.empty()) texts.push_back(label + ": " + base::Utf8ToCp1251(path));
  return EngineError(status, std::move(texts));
}

}  // namespace engine
