#include "engine/io/byte_source.h"

#include <windows.h>

#include "engine/engine_error.h"

namespace engine::io {
namespace {

class Mapped : public ByteSource {
 public:
  Mapped(std::string path, const unsigned char* data, std::size_t size)
      : path_(std::move(path)), data_(data), size_(size) {}
  ~Mapped() override {
    if (data_ != nullptr) UnmapViewOfFile(data_);
  }
  std::span<const unsigned char> bytes() const override { return {data_, size_}; }
  const std::string& path() const override { return path_; }

 private:
  std::string path_;
  const unsigned char* data_;
  std::size_t size_;
};

// Closes a handle however the mapping ends.
struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

}  // namespace

std::unique_ptr<ByteSource> MapFile(const std::string& path, bool is_table) {
  const std::string label = is_table ? "Table" : "File";
  const auto cannot_open = [&] { return MakeError(status::kCannotOpen, "Cannot open file.", label, path); };
  // A folder opens as nothing: CreateFileA would only say "access denied".
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw cannot_open();
  // Shared with every other program, as the table's writer may still hold it.
  Handle file{CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME ||
        e == ERROR_BAD_NETPATH || e == ERROR_INVALID_DRIVE) {
      throw MakeError(is_table ? status::kNoSuchTable : status::kNoSuchFile,
                      is_table ? "Table does not exist." : "File does not exist.", label, path);
    }
    if (e == ERROR_ACCESS_DENIED) throw MakeError(status::kPermissionDenied, "Permission denied.", label, path);
    throw cannot_open();
  }
  LARGE_INTEGER size{};
  if (GetFileType(file.h) != FILE_TYPE_DISK || !GetFileSizeEx(file.h, &size)) throw cannot_open();
  // A 32-bit process cannot map more than its address space holds.
  if (static_cast<unsigned long long>(size.QuadPart) > static_cast<unsigned long long>(SIZE_MAX)) {
    throw cannot_open();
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
