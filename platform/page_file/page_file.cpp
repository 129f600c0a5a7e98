#include "platform/page_file/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "base/cp1251.h"
#include "base/exception.h"
#include "base/full_path.h"
#include "platform/page_file/page_file_common.h"
#include "platform/page_file/page_temporaries.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// More than any real chain of links; past it stat() reports ELOOP.
constexpr int kMaxLinks = 40;
// The written part of a page starts going to disk every so many bytes, so the
// flush before the rename finds little left to do; a page held whole is
// written in pieces of this size for the same reason.
constexpr std::size_t kWritebackStep = std::size_t{8} << 20;

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The system's text for an error, as a message ends it: Windows-1251, without
// trailing blanks, control characters and full stops.
std::string SystemText(int errnum) {
  return page_file::TrimmedSystemText(base::Utf8ToCp1251(std::generic_category().message(errnum)));
}

base::EFCreateError CreateError(const std::string& path, const std::string& reason) {
  const std::string full = base::FullPath(path);
  return page_file::CreateError(base::Utf8ToCp1251(full), reason, {full});
}

base::EFCreateError CreateError(const std::string& path, int errnum) {
  return CreateError(path, SystemText(errnum));
}

base::EWriteError WriteError(const std::string& path, int errnum) {
  const std::string full = base::FullPath(path);
  return page_file::WriteError(base::Utf8ToCp1251(full), SystemText(errnum), {full});
}

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// Another user's link in a sticky folder that everyone may write to (the
// system's temporary folder) is followed only when it is the folder owner's:
// otherwise that user could make this run replace any file it may write. The
// kernel's protected_symlinks rule, which our own reading of the link bypasses.
void RefuseForeignLink(const std::string& given, const fs::path& link) {
  struct stat l {};
  struct stat folder {};
  if (::lstat(link.c_str(), &l) != 0 || ::stat(FolderOf(link.string()).c_str(), &folder) != 0) {
    throw CreateError(given, errno);
  }
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (shared && l.st_uid != ::geteuid() && l.st_uid != folder.st_uid) throw CreateError(given, EACCES);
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
    RefuseForeignLink(path, p);
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

void FsyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename is done, the page is whole either way
  ::close(fd);
}

// The extended attributes of the file open at `fd`, system.posix_acl_access
// (its ACL) among them, as far as the caller may read them.
Attributes ReadAttributes([[maybe_unused]] int fd) {
  Attributes attributes;
#ifdef __linux__
  std::string names;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0) return attributes;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return attributes;
    names.clear();
  }
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    if (name.empty()) continue;
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) continue;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0) continue;
    value.resize(static_cast<std::size_t>(got));
    attributes.emplace_back(name, std::move(value));
  }
#endif
  return attributes;
}

// Best effort, like the owner: a file system without them, or an attribute
// the caller may not set, leaves the page with the bits alone.
void WriteAttributes([[maybe_unused]] int fd, [[maybe_unused]] const Attributes& attributes) {
#ifdef __linux__
  for (const auto& [name, value] : attributes) {
    (void)::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
  }
#endif
}

int OpenListed(const std::string& path, mode_t mode, int& listing) {
  const auto create = [&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
  };
  return temporaries::CreateListed(path, create, listing);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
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
    const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (probe < 0) throw CreateError(path_, errno);
    attributes_ = ReadAttributes(probe);
    ::close(probe);
    replaces_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  } else if (errno != ENOENT) {
    throw CreateError(path_, errno);
  }
  CreateTemporary();
}

void PageFile::CreateTemporary() {
  const std::string folder = FolderOf(target_);
  const std::string name = fs::path(target_).filename().string();
  std::random_device random;
  const auto next_name = [&] {
    const auto pid = static_cast<unsigned long>(::getpid());
    return (fs::path(folder) / page_file::TempName(name, pid, static_cast<unsigned>(random()))).string();
  };
  int error = EEXIST;
  if (!replaces_) {
    // A new page ends with the bits and ACL a plain new file gets here (from
    // the umask or the folder's default ACL): a file made the plain way, and
    // removed at once, shows them without a byte of the page in it.
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
      const std::string plain = next_name();
      int listing = -1;
      const int fd = OpenListed(plain, 0666, listing);
      if (fd < 0) {
        error = errno;
        continue;
      }
      struct stat st {};
      if (::fstat(fd, &st) == 0) mode_ = st.st_mode & 07777;
      attributes_ = ReadAttributes(fd);
      ::close(fd);
      ::unlink(plain.c_str());
      temporaries::Unlist(listing);
      error = 0;
    }
    if (error != 0) throw CreateError(path_, error);
  }
  // Private until Commit: whoever opened it before then could read the page
  // as it is written, however the bits are changed later.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = next_name();
    fd_ = OpenListed(temp_, 0600, listing_);
    if (fd_ >= 0) return;
    error = errno;
    if (error != EEXIST) break;
  }
  temp_.clear();
  throw CreateError(path_, error);
}

PageFile::~PageFile() { Discard(); }

void PageFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  temporaries::Unlist(listing_);
  listing_ = -1;
}

void PageFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw WriteError(path_, EBADF);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), std::min(bytes.size(), kWritebackStep));
    if (n < 0 && errno == EINTR) continue;
    // Nothing written and no error: the device has no room.
    if (n <= 0) throw WriteError(path_, n < 0 ? errno : ENOSPC);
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
  if (fd_ < 0 || committed_) throw WriteError(path_, EBADF);
  if (temp_.empty()) {
    const int fd = fd_;
    fd_ = -1;
    committed_ = true;
    if (::close(fd) != 0) throw WriteError(path_, errno);
    return;
  }
  // Only root may hand the file to another owner; for anyone else the new
  // file is theirs. The attributes after the owner, since a change of owner
  // clears some; the bits last, since a change of owner clears set-user-ID.
  if (replaces_) (void)::fchown(fd_, uid_, gid_);
  WriteAttributes(fd_, attributes_);
  (void)::fchmod(fd_, mode_);
  // A full disk or a failing device may show only here (delayed allocation,
  // network file systems), so both count as a failed write.
  if (::fsync(fd_) != 0) throw WriteError(path_, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw WriteError(path_, errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) throw CreateError(path_, errno);
  committed_ = true;
  temporaries::Unlist(listing_);
  listing_ = -1;
  FsyncFolder(FolderOf(target_));
}

void RefuseTableFiles(const std::string& path, const std::vector<std::string>& table_files) {
  if (path.empty()) return;
  const std::string target = FollowLinks(path);
  struct stat page {};
  const bool exists = ::stat(target.c_str(), &page) == 0;
  struct stat page_folder {};
  const bool folder_known = ::stat(FolderOf(target).c_str(), &page_folder) == 0;
  const std::string name = UpperAscii(fs::path(target).filename().string());
  for (const std::string& file : table_files) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) continue;
    bool same = exists && SameFile(st, page);
    // Beside the file under another spelling of its name: the engine's
    // lookup, which ignores letter case, could take the page for it.
    struct stat folder {};
    if (!same && folder_known && ::stat(FolderOf(file).c_str(), &folder) == 0 &&
        SameFile(folder, page_folder)) {
      same = UpperAscii(fs::path(file).filename().string()) == name;
    }
    if (same) throw CreateError(path, page_file::kTableFileReason);
  }
}

}  // namespace platform
