#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/cp1251.h"
#include "base/exception.h"
#include "base/full_path.h"
#include "platform/page_file/page_file.h"
#include "platform/page_file/page_file_common.h"
#include "platform/page_file/page_file_os.h"
#include "platform/page_file/page_temporaries.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// More than any real chain of links; past it stat() reports ELOOP.
constexpr int kMaxLinks = 40;

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The system's text for an error, as a message ends it: Windows-1251, without
// trailing blanks, control characters and full stops.
std::string SystemText(int errnum) {
  return page_file::TrimmedSystemText(base::Utf8ToCp1251(std::generic_category().message(errnum)));
}

// A creation error naming the full path, in Windows-1251 in its text and as
// the file system spells it for those who show it.
base::EFCreateError CreateFailure(const std::string& path, const std::string& reason) {
  const std::string full = base::FullPath(path);
  return page_file::CreateError(base::Utf8ToCp1251(full), reason, {full});
}

}  // namespace

namespace page_file::os {

const Error kNoSuchPath = ENOENT;
const Error kBadHandle = EBADF;

base::EFCreateError CreateError(const std::string& path, Error error) {
  return CreateFailure(path, SystemText(error));
}

base::EWriteError WriteError(const std::string& path, Error error) {
  const std::string full = base::FullPath(path);
  return page_file::WriteError(base::Utf8ToCp1251(full), SystemText(error), {full});
}

}  // namespace page_file::os

namespace {

using page_file::os::CreateError;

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

namespace page_file::os {

std::string Target(const std::string& path) { return FollowLinks(path); }

Found Probe(const std::string& path, const std::string& target, Kept& kept, int& fd) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) throw CreateError(path, errno);
    return Found::kNothing;
  }
  if (S_ISDIR(st.st_mode)) throw CreateError(path, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    // A device or a pipe holds no former page to keep: write to it directly.
    fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw CreateError(path, errno);
    return Found::kDevice;
  }
  // A file without any write bit is read-only for root as well: it is how a
  // user marks a page "do not overwrite", like the read-only attribute on
  // Windows, which stops administrators too.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) throw CreateError(path, EACCES);
  // The right to replace the folder's entry is not the right to the file:
  // ask for the file itself, as emptying it in place would.
  const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (probe < 0) throw CreateError(path, errno);
  kept.attributes = ReadAttributes(probe);
  ::close(probe);
  kept.mode = st.st_mode & 07777;
  kept.uid = st.st_uid;
  kept.gid = st.st_gid;
  return Found::kFile;
}

std::string Beside(const std::string& target, const std::string& name) {
  return (fs::path(FolderOf(target)) / name).string();
}

std::string NameOf(const std::string& target) { return fs::path(target).filename().string(); }

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

int CreateNew(const std::string& path, NewFile kind, int& listing, Error& error) {
  const mode_t mode = kind == NewFile::kPrivate ? 0600 : 0666;
  const auto create = [&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
  };
  const int fd = temporaries::CreateListed(path, create, listing);
  if (fd < 0) error = errno;
  return fd;
}

bool NameTaken(Error error) { return error == EEXIST; }

void ReadKept(int fd, Kept& kept) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) kept.mode = st.st_mode & 07777;
  kept.attributes = ReadAttributes(fd);
}

std::size_t WriteSome(int fd, std::string_view bytes, Error& error) {
  for (;;) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    // Nothing written and no error: the device has no room.
    error = n < 0 ? errno : ENOSPC;
    return 0;
  }
}

void StartWriteback([[maybe_unused]] int fd, [[maybe_unused]] std::uint64_t from,
                    [[maybe_unused]] std::uint64_t to) {
#ifdef __linux__
  (void)::sync_file_range(fd, static_cast<off64_t>(from), static_cast<off64_t>(to - from),
                          SYNC_FILE_RANGE_WRITE);
#endif
}

void BeforeFlush(int fd, const Kept& kept, bool replaces) {
  // Only root may hand the file to another owner; for anyone else the new
  // file is theirs. The attributes after the owner, since a change of owner
  // clears some; the bits last, since a change of owner clears set-user-ID.
  if (replaces) (void)::fchown(fd, kept.uid, kept.gid);
  WriteAttributes(fd, kept.attributes);
  (void)::fchmod(fd, kept.mode);
}

void AfterReplace(const std::string& target, const Kept&, bool) { FsyncFolder(FolderOf(target)); }

bool Flush(int fd, Error& error) {
  if (::fsync(fd) == 0) return true;
  error = errno;
  return false;
}

bool Close(int fd, Error& error) {
  if (::close(fd) == 0) return true;
  error = errno;
  return false;
}

bool Replace(const std::string& from, const std::string& to, Error& error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  error = errno;
  return false;
}

void Remove(const std::string& path) noexcept { ::unlink(path.c_str()); }

}  // namespace page_file::os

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
    if (same) throw CreateFailure(path, page_file::kTableFileReason);
  }
}

}  // namespace platform
