#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "base/exception.h"
#include "base/full_path.h"
#include "platform/page_file/page_file.h"
#include "platform/page_file/page_file_common.h"
#include "platform/page_file/page_file_os.h"
#include "platform/page_file/page_temporaries.h"

namespace platform {
namespace {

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

}  // namespace

namespace page_file::os {

const Error kNoSuchPath = ERROR_PATH_NOT_FOUND;
const Error kBadHandle = ERROR_INVALID_HANDLE;

// Paths are the system's ANSI code page throughout, so they go into messages as
// they are.
base::EFCreateError CreateError(const std::string& path, Error error) {
  return page_file::CreateError(base::FullPath(path), SystemText(error));
}

base::EWriteError WriteError(const std::string& path, Error error) {
  return page_file::WriteError(base::FullPath(path), SystemText(error));
}

}  // namespace page_file::os

namespace {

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

// A CRT descriptor over a Win32 handle, so the flow is the same on both
// systems.
int Descriptor(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(h);
  return fd;
}

}  // namespace

namespace page_file::os {

std::string Target(const std::string& path) { return path; }

Found Probe(const std::string& path, const std::string& target, Kept& kept, int& fd) {
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) throw CreateError(path, e);
    return Found::kNothing;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw CreateError(path, ERROR_ACCESS_DENIED);
  // The read-only attribute is how a user marks a page "do not overwrite".
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) throw CreateError(path, ERROR_ACCESS_DENIED);
  // Ask for the file itself, as emptying it in place would; a device holds
  // no former page to keep, so it is written directly.
  HANDLE probe =
      CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) throw CreateError(path, GetLastError());
  if (GetFileType(probe) != FILE_TYPE_DISK) {
    fd = Descriptor(probe);
    if (fd < 0) throw CreateError(path, ERROR_WRITE_FAULT);
    return Found::kDevice;
  }
  CloseHandle(probe);
  kept.attributes = attributes;
  return Found::kFile;
}

std::string Beside(const std::string& target, const std::string& name) {
  const std::string folder = FolderOf(target);
  return folder == "." ? name : folder + name;
}

std::string NameOf(const std::string& target) {
  const std::string folder = FolderOf(target);
  return target.substr(folder == "." ? 0 : folder.size());
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

int CreateNew(const std::string& path, NewFile, int& listing, Error& error) {
  // Shared for deletion, so that Ctrl-C can remove it while it is open.
  HANDLE h = INVALID_HANDLE_VALUE;
  const int fd = temporaries::CreateListed(
      path,
      [&] {
        h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return -1;
        return Descriptor(h);
      },
      listing);
  if (fd >= 0) return fd;
  if (h != INVALID_HANDLE_VALUE) {
    DeleteFileA(path.c_str());
    error = ERROR_WRITE_FAULT;
  } else {
    error = GetLastError();
  }
  return -1;
}

bool NameTaken(Error error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

void ReadKept(int, Kept&) {}

std::size_t WriteSome(int fd, std::string_view bytes, Error& error) {
  _doserrno = 0;
  const int n = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
  if (n > 0) return static_cast<std::size_t>(n);
  error = n < 0 ? LastWriteError() : ERROR_DISK_FULL;
  return 0;
}

void StartWriteback(int, std::uint64_t, std::uint64_t) {}

void BeforeFlush(int, const Kept&, bool) {}

void AfterReplace(const std::string& target, const Kept& kept, bool replaces) {
  // Hidden, archive and the like go on as the former page had them.
  if (replaces) SetFileAttributesA(target.c_str(), kept.attributes);
}

bool Flush(int fd, Error& error) {
  _doserrno = 0;
  if (_commit(fd) == 0) return true;
  error = LastWriteError();
  return false;
}

bool Close(int fd, Error& error) {
  _doserrno = 0;
  if (_close(fd) == 0) return true;
  error = LastWriteError();
  return false;
}

bool Replace(const std::string& from, const std::string& to, Error& error) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  error = GetLastError();
  return false;
}

void Remove(const std::string& path) noexcept { DeleteFileA(path.c_str()); }

}  // namespace page_file::os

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
