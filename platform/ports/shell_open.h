#pragma once

#include <string>

namespace ports {

// Opens a file in the viewer the desktop associates with it; reports nothing.
class ShellOpen {
 public:
  virtual ~ShellOpen() = default;
  virtual void Open(const std::string& path) = 0;
};

}  // namespace ports
