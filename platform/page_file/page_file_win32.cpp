#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "base/exception.h"
#include "base/full_path.h"
#include "platform/page_file/page_file.h"
#include "platform/page_file/page_file_common.h"
#include "platform/page_file/page_temporaries.h"

namespace platform {
namespace {

// The largest single _write(); its count is an unsigned int.
constexpr std::size_t kMaxWrite = std::size_t{1} << 30;

// The system's text for an error, as a message ends it: Windows-1251, without
// trailing blanks, control characters and full stops.
std::string SystemText(DWORD error) {
  wchar_t* wide = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
  std::string text;
  if (n > 0 && wide != nullptr) {
    const int bytes = WideCharToMultiByte(1251, 0, wide, static_cast<int>(n), nullptr, 0, "?", nullptr);
    if (bytes > 0) {
      text.resize(static_cast<std::size_t>(bytes));
      WideCharToMultiByte(1251, 0, wide, static_cast<int>(n), text.data(), bytes, "?", nullptr);
    }
  }
  if (wide != nullptr) LocalFree(wide);
  if (text.empty()) text = "Error " + std::to_string(error);
  return page_file::TrimmedSystemText(std::move(text));
}

// Paths are the system's ANSI code page throughout, so they go into messages as
// they are.
base::EFCreateError CreateError(const std::string& path, DWORD error) {
  return page_file::CreateError(base::FullPath(path), SystemText(error));
}

base::EWriteError WriteError(const std::string& path, DWORD error) {
  return page_file::WriteError(base::FullPath(path), SystemText(error));
}

// The system's error behind a failed CRT call on a descriptor, once
// _doserrno has been cleared before it.
DWORD LastWriteError() {
  const auto error = static_cast<DWORD>(_doserrno);
  return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\:");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + 1);
}

// A CRT descriptor over a Win32 handle, so the rest of the class is the same
// on both systems.
int Descriptor(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(h);
  return fd;
}

}  // namespace

PageFile::PageFile(const std::string& path) : path_(path), target_(path) {
  if (path.empty()) throw CreateError(path_, ERROR_PATH_NOT_FOUND);

  const DWORD attributes = GetFileAttributesA(target_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw CreateError(path_, ERROR_ACCESS_DENIED);
    // The read-only attribute is how a user marks a page "do not overwrite".
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) throw CreateError(path_, ERROR_ACCESS_DENIED);
    // Ask for the file itself, as emptying it in place would; a device holds
    // no former page to keep, so it is written directly.
    HANDLE probe =
        CreateFileA(target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) throw CreateError(path_, GetLastError());
    if (GetFileType(probe) != FILE_TYPE_DISK) {
      fd_ = Descriptor(probe);
      if (fd_ < 0) throw CreateError(path_, ERROR_WRITE_FAULT);
      return;
    }
    CloseHandle(probe);
    replaces_ = true;
    attributes_ = attributes;
  } else {
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) throw CreateError(path_, e);
  }

  CreateTemporary();
}

void PageFile::CreateTemporary() {
  const std::string folder = FolderOf(target_);
  const std::string name = target_.substr(folder == "." ? 0 : folder.size());
  std::random_device random;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp_name =
        page_file::TempName(name, GetCurrentProcessId(), static_cast<unsigned>(random()));
    temp_ = folder == "." ? temp_name : folder + temp_name;
    // Shared for deletion, so that Ctrl-C can remove it while it is open.
    HANDLE h = INVALID_HANDLE_VALUE;
    fd_ = temporaries::CreateListed(
        temp_,
        [&] {
          h = CreateFileA(temp_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
          if (h == INVALID_HANDLE_VALUE) return -1;
          return Descriptor(h);
        },
        listing_);
    if (fd_ >= 0) return;
    if (h != INVALID_HANDLE_VALUE) {
      DeleteFileA(temp_.c_str());
      error = ERROR_WRITE_FAULT;
      break;
    }
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  temp_.clear();
  throw CreateError(path_, error);
}

PageFile::~PageFile() { Discard(); }

void PageFile::Discard() noexcept {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  if (!committed_ && !temp_.empty()) DeleteFileA(temp_.c_str());
  temporaries::Unlist(listing_);
  listing_ = -1;
}

void PageFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw WriteError(path_, ERROR_INVALID_HANDLE);
  while (!bytes.empty()) {
    _doserrno = 0;
    const int n = _write(fd_, bytes.data(), static_cast<unsigned>(std::min(bytes.size(), kMaxWrite)));
    if (n <= 0) throw WriteError(path_, n < 0 ? LastWriteError() : ERROR_DISK_FULL);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PageFile::Commit() {
  if (fd_ < 0 || committed_) throw WriteError(path_, ERROR_INVALID_HANDLE);
  if (temp_.empty()) {
    const int fd = fd_;
    fd_ = -1;
    committed_ = true;
    _doserrno = 0;
    if (_close(fd) != 0) throw WriteError(path_, LastWriteError());
    return;
  }
  // A full disk may show only when the bytes are flushed: a failed write too.
  _doserrno = 0;
  if (_commit(fd_) != 0) throw WriteError(path_, LastWriteError());
  const int fd = fd_;
  fd_ = -1;
  if (_close(fd) != 0) throw WriteError(path_, LastWriteError());
  if (!MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw CreateError(path_, GetLastError());
  }
  committed_ = true;
  temporaries::Unlist(listing_);
  listing_ = -1;
  // Hidden, archive and the like go on as the former page had them.
  if (replaces_) SetFileAttributesA(target_.c_str(), attributes_);
}

namespace {

// The volume and the file's number on it: one file however the path spells
// it (letter case, "..", links). False when there is no such file.
bool FileId(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Backup semantics open folders too; no access is asked, so nothing is held.
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok;
}

}  // namespace

void RefuseTableFiles(const std::string& path, const std::vector<std::string>& table_files) {
  BY_HANDLE_FILE_INFORMATION page{};
  if (path.empty() || !FileId(path, page)) return;
  for (const std::string& file : table_files) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (FileId(file, info) && info.dwVolumeSerialNumber == page.dwVolumeSerialNumber &&
        info.nFileIndexHigh == page.nFileIndexHigh && info.nFileIndexLow == page.nFileIndexLow) {
      throw page_file::CreateError(base::FullPath(path), page_file::kTableFileReason);
    }
  }
}

}  // namespace platform
