#include "platform/page_file/page_file.h"

#include <algorithm>
#include <random>

#include "platform/page_file/page_file_common.h"
#include "platform/page_file/page_file_os.h"
#include "platform/page_file/page_temporaries.h"

namespace platform {
namespace {

// The written part of a page starts going to disk every so many bytes, so the
// flush before the move finds little left to do; a page held whole is written
// in pieces of this size for the same reason.
constexpr std::size_t kWritebackStep = std::size_t{8} << 20;

// A new file beside `target` under a name nobody holds, listed among the
// temporaries; throws the creation error for `path`.
int CreateBeside(const std::string& path, const std::string& target, page_file::os::NewFile kind,
                 std::string& name, int& listing) {
  std::random_device random;
  const std::string page_name = page_file::os::NameOf(target);
  page_file::os::Error error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = page_file::os::Beside(
        target, page_file::TempName(page_name, page_file::os::ProcessId(), static_cast<unsigned>(random())));
    const int fd = page_file::os::CreateNew(name, kind, listing, error);
    if (fd >= 0) return fd;
    if (!page_file::os::NameTaken(error)) break;
  }
  name.clear();
  throw page_file::os::CreateError(path, error);
}

}  // namespace

namespace os = page_file::os;

PageFile::PageFile(const std::string& path) : path_(path) {
  if (path.empty()) throw os::CreateError(path_, os::kNoSuchPath);
  target_ = os::Target(path);
  const os::Found found = os::Probe(path_, target_, kept_, fd_);
  if (found == os::Found::kDevice) return;
  replaces_ = found == os::Found::kFile;
  CreateTemporary();
}

void PageFile::CreateTemporary() {
  if (!replaces_ && os::kNewPagesLikePlainFiles) {
    // A new page ends with the bits and ACL a plain new file gets here (from
    // the umask or the folder's default ACL): a file made the plain way, and
    // removed at once, shows them without a byte of the page in it.
    std::string plain;
    int listing = -1;
    const int fd = CreateBeside(path_, target_, os::NewFile::kPlain, plain, listing);
    os::ReadKept(fd, kept_);
    os::Error ignored = 0;
    os::Close(fd, ignored);
    os::Remove(plain);
    temporaries::Unlist(listing);
  }
  // Private until Commit: whoever opened it before then could read the page
  // as it is written, however the bits are changed later.
  fd_ = CreateBeside(path_, target_, os::NewFile::kPrivate, temp_, listing_);
}

PageFile::~PageFile() { Discard(); }

void PageFile::Discard() noexcept {
  os::Error ignored = 0;
  if (fd_ >= 0) os::Close(fd_, ignored);
  fd_ = -1;
  if (!committed_ && !temp_.empty()) os::Remove(temp_);
  temporaries::Unlist(listing_);
  listing_ = -1;
}

void PageFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw os::WriteError(path_, os::kBadHandle);
  while (!bytes.empty()) {
    os::Error error = 0;
    const std::size_t n = os::WriteSome(fd_, bytes.substr(0, kWritebackStep), error);
    if (n == 0) throw os::WriteError(path_, error);
    bytes.remove_prefix(n);
    written_ += n;
    if (!temp_.empty() && written_ - writeback_from_ >= kWritebackStep) {
      // Best effort: the disk works while the page goes on; a failure still
      // shows at the flush in Commit().
      os::StartWriteback(fd_, writeback_from_, written_);
      writeback_from_ = written_;
    }
  }
}

void PageFile::Commit() {
  if (fd_ < 0 || committed_) throw os::WriteError(path_, os::kBadHandle);
  os::Error error = 0;
  const int fd = fd_;
  if (temp_.empty()) {
    fd_ = -1;
    committed_ = true;
    if (!os::Close(fd, error)) throw os::WriteError(path_, error);
    return;
  }
  os::BeforeFlush(fd, kept_, replaces_);
  // A full disk or a failing device may show only here (delayed allocation,
  // network file systems), so both count as a failed write.
  if (!os::Flush(fd, error)) throw os::WriteError(path_, error);
  fd_ = -1;
  if (!os::Close(fd, error)) throw os::WriteError(path_, error);
  if (!os::Replace(temp_, target_, error)) throw os::CreateError(path_, error);
  committed_ = true;
  temporaries::Unlist(listing_);
  listing_ = -1;
  os::AfterReplace(target_, kept_, replaces_);
}

}  // namespace platform
