#include "engine/io/byte_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/engine_error.h"

namespace engine::io {
namespace {

class Mapped : public ByteSource {
 public:
  Mapped(std::string path, const unsigned char* data, std::size_t size)
      : path_(std::move(path)), data_(data), size_(size) {}
  ~Mapped() override {
    if (size_ > 0) munmap(const_cast<unsigned char*>(data_), size_);
  }
  std::span<const unsigned char> bytes() const override { return {data_, size_}; }
  const std::string& path() const override { return path_; }
  void Release(std::size_t offset, std::size_t length) const override {
    if (offset >= size_ || length == 0) return;
    length = std::min(length, size_ - offset);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Only whole pages inside the range: a neighbour's bytes may still be in use.
    const std::size_t begin = (offset + page - 1) / page * page;
    const std::size_t end = (offset + length) / page * page;
    if (begin >= end) return;
    // The mapping is private and never written, so dropping its pages loses
    // nothing; a failure only leaves them resident.
    (void)madvise(const_cast<unsigned char*>(data_) + begin, end - begin, MADV_DONTNEED);
  }

 private:
  std::string path_;
  const unsigned char* data_;
  std::size_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> MapFile(const std::string& path, bool is_table) {
  const std::string label = is_table ? "Table" : "File";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) {
      throw MakeError(is_table ? status::kNoSuchTable : status::kNoSuchFile,
                      is_table ? "Table does not exist." : "File does not exist.", label, path);
    }
    if (e == EACCES || e == EPERM) throw MakeError(status::kPermissionDenied, "Permission denied.", label, path);
    throw MakeError(status::kCannotOpen, "Cannot open file.", label, path);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw MakeError(status::kCannotOpen, "Cannot open file.", label, path);
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  const unsigned char* data = nullptr;
  if (size > 0) {
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      ::close(fd);
      throw MakeError(status::kCannotOpen, "Cannot open file.", label, path);
    }
    data = static_cast<const unsigned char*>(p);
  }
  ::close(fd);
  return std::make_unique<Mapped>(path, data, size);
}

}  // namespace engine::io
