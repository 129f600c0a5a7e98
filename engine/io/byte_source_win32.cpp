#include <windows.h>

#include "engine/engine_error.h"
#include "engine/io/byte_source.h"
#include "engine/io/mapped_file.h"

namespace engine::io {
namespace {

class Mapped : public MappedView {
 public:
  using MappedView::MappedView;
  ~Mapped() override {
    if (data_ != nullptr) UnmapViewOfFile(data_);
  }
};

// Closes a handle however the mapping ends.
struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// The system's words for `error`, in English like every engine text where the
// system has them so.
std::string Reason(DWORD error) {
  char* text = nullptr;
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = FormatMessageA(flags, nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                reinterpret_cast<char*>(&text), 0, nullptr);
  if (length == 0) {
    length = FormatMessageA(flags, nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  }
  std::string reason = length > 0 ? std::string(text, length) : "Error " + std::to_string(error) + ".";
  if (text != nullptr) LocalFree(text);
  reason.erase(reason.find_last_not_of("\r\n ") + 1);
  return reason;
}

}  // namespace

std::unique_ptr<ByteSource> MapFile(const std::string& path, bool is_table) {
  const auto cannot_open = [&] {
    return OpenError(OpenFailure::kOther, path, is_table, Reason(GetLastError()));
  };
  // A folder opens as nothing: CreateFileA would only say "access denied".
  // Windows does not let another program cut a file short while a view of it
  // is mapped (SetEndOfFile fails), so a mapping here never shrinks.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw NotRegularError(path, is_table, "a folder");
  }
  // Shared with every other program, as the table's writer may still hold it.
  Handle file{CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME ||
        e == ERROR_BAD_NETPATH || e == ERROR_INVALID_DRIVE) {
      throw OpenError(OpenFailure::kMissing, path, is_table);
    }
    if (e == ERROR_ACCESS_DENIED) throw OpenError(OpenFailure::kDenied, path, is_table);
    throw OpenError(OpenFailure::kOther, path, is_table, Reason(e));
  }
  if (GetFileType(file.h) != FILE_TYPE_DISK) throw NotRegularError(path, is_table, "a device or a pipe");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.h, &size)) throw cannot_open();
  // A 32-bit process cannot map more than its address space holds.
  if (static_cast<unsigned long long>(size.QuadPart) > static_cast<unsigned long long>(SIZE_MAX)) {
    throw OpenError(OpenFailure::kOther, path, is_table, Reason(ERROR_NOT_ENOUGH_MEMORY));
  }
  const auto length = static_cast<std::size_t>(size.QuadPart);
  const unsigned char* data = nullptr;
  if (length > 0) {
    Handle mapping{CreateFileMappingA(file.h, nullptr, PAGE_READONLY, 0, 0, nullptr)};
    if (mapping.h == nullptr) throw cannot_open();
    data = static_cast<const unsigned char*>(MapViewOfFile(mapping.h, FILE_MAP_READ, 0, 0, 0));
    if (data == nullptr) throw cannot_open();
  }
  return std::make_unique<Mapped>(path, data, length);
}

}  // namespace engine::io
