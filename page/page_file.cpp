#include "page/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "base/cp1251.h"
#include "base/exception.h"
#include "page/page_file_common.h"

namespace page {
namespace fs = std::filesystem;
namespace {

// More than any real chain of links; past it stat() reports ELOOP.
constexpr int kMaxLinks = 40;
// The written part of a page starts going to disk every so many bytes, so the
// flush before the rename finds little left to do; a page held whole is
// written in pieces of this size for the same reason.
constexpr std::size_t kWritebackStep = std::size_t{8} << 20;

std::string FullPath(const std::string& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  if (ec) return path;
  return full.lexically_normal().string();
}

// The system's text for an error, as a message ends it: Windows-1251, without
// trailing blanks, control characters and full stops.
std::string SystemText(int errnum) {
  return page_file::TrimmedSystemText(base::Utf8ToCp1251(std::generic_category().message(errnum)));
}

base::EFCreateError CreateError(const std::string& path, int errnum) {
  return page_file::CreateError(base::Utf8ToCp1251(FullPath(path)), SystemText(errnum));
}

// A page saved through a symbolic link replaces the file the link names, so
// the link stays a link.
std::string FollowLinks(const std::string& path) {
  fs::path p(path);
  for (int i = 0; i < kMaxLinks; ++i) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

void FsyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename is done, the page is whole either way
  ::close(fd);
}

}  // namespace

PageFile::PageFile(const std::string& path) : path_(path) {
  if (path.empty()) throw CreateError(path_, ENOENT);
  target_ = FollowLinks(path);

  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw CreateError(path_, EISDIR);
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe holds no former page to keep: write to it directly.
      fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) throw CreateError(path_, errno);
      return;
    }
    // A file without any write bit is read-only for root as well: it is how a
    // user marks a page "do not overwrite", like the read-only attribute on
    // Windows, which stops administrators too.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) throw CreateError(path_, EACCES);
    // The right to replace the folder's entry is not the right to the file:
    // ask for the file itself, as emptying it in place would.
    const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) throw CreateError(path_, errno);
    ::close(probe);
    replaces_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  } else if (errno != ENOENT) {
    throw CreateError(path_, errno);
  }

  const std::string folder = FolderOf(target_);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = (fs::path(folder) / page_file::TempName(static_cast<unsigned>(random()))).string();
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0) return;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temp_.clear();
  throw CreateError(path_, error);
}

PageFile::~PageFile() { Discard(); }

void PageFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void PageFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw base::EWriteError();
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), std::min(bytes.size(), kWritebackStep));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw base::EWriteError();
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += n;
    if (!temp_.empty() && static_cast<std::size_t>(written_ - writeback_from_) >= kWritebackStep) {
      // Best effort: the disk works while the page goes on; a failure still
      // shows at the flush in Commit().
#ifdef __linux__
      (void)::sync_file_range(fd_, writeback_from_, written_ - writeback_from_, SYNC_FILE_RANGE_WRITE);
#endif
      writeback_from_ = written_;
    }
  }
}

void PageFile::Commit() {
  if (fd_ < 0 || committed_) throw base::EWriteError();
  if (temp_.empty()) {
    const int fd = fd_;
    fd_ = -1;
    committed_ = true;
    if (::close(fd) != 0) throw base::EWriteError();
    return;
  }
  if (replaces_) {
    // Only root may hand the file to another owner; for anyone else the new
    // file is theirs. The bits after the owner, since a change of owner clears
    // set-user-ID.
    (void)::fchown(fd_, uid_, gid_);
    ::fchmod(fd_, mode_);
  }
  // A full disk or a failing device may show only here (delayed allocation,
  // network file systems), so both count as a failed write.
  if (::fsync(fd_) != 0) throw base::EWriteError();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw base::EWriteError();
  if (::rename(temp_.c_str(), target_.c_str()) != 0) throw CreateError(path_, errno);
  committed_ = true;
  FsyncFolder(FolderOf(target_));
}

}  // namespace page
