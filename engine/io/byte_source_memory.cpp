/*
 * Owns a byte vector and serves it as a ByteSource with no file mapped behind it.
 */
#include "engine/engine_error.h"
#include "engine/io/byte_source.h"

namespace engine::io {
namespace {

// changed_ stays null here, so changed() is always false.
class Memory : public ByteSource {
 public:
  Memory(std::vector<unsigned char> bytes, std::string path)
      : bytes_(std::move(bytes)), path_(std::move(path)) {}
  // The span views bytes_, so it must not outlive this object.
  std::span<const unsigned char> bytes() const override { return bytes_; }
  const std::string& path() const override { return path_; }

 private:
  std::vector<unsigned char> bytes_;
  std::string path_;
};

}  // namespace

std::unique_ptr<ByteSource> MemorySource(std::vector<unsigned char> bytes, std::string path) {
  return std::make_unique<Memory>(std::move(bytes), std::move(path));
}

}  // namespace engine::io
