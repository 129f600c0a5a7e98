#include "engine/io/byte_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/engine_error.h"
#include "engine/io/mapped_file.h"

namespace engine::io {
namespace {

class Mapped : public MappedView {
 public:
  using MappedView::MappedView;
  ~Mapped() override {
    if (size_ > 0) munmap(const_cast<unsigned char*>(data_), size_);
  }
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
};

}  // namespace

std::unique_ptr<ByteSource> MapFile(const std::string& path, bool is_table) {
  const auto cannot_open = [&] { return OpenError(OpenFailure::kOther, path, is_table); };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) throw OpenError(OpenFailure::kMissing, path, is_table);
    if (e == EACCES || e == EPERM) throw OpenError(OpenFailure::kDenied, path, is_table);
    throw cannot_open();
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw cannot_open();
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  const unsigned char* data = nullptr;
  if (size > 0) {
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      ::close(fd);
      throw cannot_open();
    }
    data = static_cast<const unsigned char*>(p);
  }
  ::close(fd);
  return std::make_unique<Mapped>(path, data, size);
}

}  // namespace engine::io
