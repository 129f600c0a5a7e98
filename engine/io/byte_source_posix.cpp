#include <fcntl.h>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "engine/engine_error.h"
#include "engine/io/byte_source.h"
#include "engine/io/mapped_file.h"
#include "engine/io/shrink_guard.h"

namespace engine::io {
namespace {

class Mapped : public MappedView {
 public:
  Mapped(std::string path, const unsigned char* data, std::size_t size, WatchedMapping watch)
      : MappedView(std::move(path), data, size), watch_(watch) {
    changed_ = watch_.changed;
  }
  ~Mapped() override {
    ForgetMapping(watch_);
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

 private:
  WatchedMapping watch_;
};

// The system's words for `error`, in English like every engine text, whatever
// the user's locale.
std::string Reason(int error) {
  static const locale_t english = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const char* text = english != static_cast<locale_t>(0) ? strerror_l(error, english) : nullptr;
  return std::string(text != nullptr ? text : "Unknown error " + std::to_string(error)) + ".";
}

// What a file that is not a regular one is, for its report; empty for a
// regular file.
std::string Kind(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

}  // namespace

std::unique_ptr<ByteSource> MapFile(const std::string& path, bool is_table) {
  const auto cannot_open = [&](int error) {
    return OpenError(OpenFailure::kOther, path, is_table, Reason(error));
  };
  // Opening a FIFO waits for a writer and opening a device may act on it, so
  // such files are refused before they are opened; what is opened is looked
  // at again, as the name may have been given to another file in between.
  // O_NONBLOCK and O_NOCTTY keep even that open from waiting or taking a
  // terminal; they change nothing for a regular file, which is only mapped.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw NotRegularError(path, is_table, Kind(st.st_mode));
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) throw OpenError(OpenFailure::kMissing, path, is_table);
    if (e == EACCES || e == EPERM) throw OpenError(OpenFailure::kDenied, path, is_table);
    throw cannot_open(e);
  }
  if (fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    throw cannot_open(e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw NotRegularError(path, is_table, Kind(st.st_mode));
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  const unsigned char* data = nullptr;
  WatchedMapping watch;
  if (size > 0) {
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      const int e = errno;
      ::close(fd);
      throw cannot_open(e);
    }
    watch = WatchMapping(p, size);
    if (watch.slot < 0) {
      munmap(p, size);
      ::close(fd);
      throw cannot_open(ENOMEM);
    }
    data = static_cast<const unsigned char*>(p);
  }
  ::close(fd);
  return std::make_unique<Mapped>(path, data, size, watch);
}

}  // namespace engine::io
