// The bytes of one file, whole: mapped read-only from disk or held in memory, so
// readers, tests and fuzzers share one road and never write a file.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::io {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::span<const unsigned char> bytes() const = 0;
  // The file's full path (file system encoding), for error reports.
  virtual const std::string& path() const = 0;
  // The reader is done with these bytes for now: a mapped file may give back the
  // memory of the whole pages inside the range. The bytes stay readable (they come
  // back from the file when read again), so releasing too much costs only time.
  virtual void Release(std::size_t offset, std::size_t length) const {
    (void)offset;
    (void)length;
  }
  // True once another program cut the file short under its mapping: the bytes
  // past the new end read as zeros from then on, so whatever was read from
  // the file may be wrong. One relaxed load, cheap enough for every record.
  bool changed() const { return changed_ != nullptr && changed_->load(std::memory_order_relaxed); }

 protected:
  const std::atomic<bool>* changed_ = nullptr;  // null: the bytes never change
};

// Throws FileChanged naming `source`'s file after `label` ("Table", "File")
// when the file changed while it was being read; `source` may be null.
[[noreturn]] void ThrowChanged(const ByteSource& source, const char* label);
inline void ThrowIfChanged(const ByteSource* source, const char* label) {
  if (source != nullptr && source->changed()) [[unlikely]]
    ThrowChanged(*source, label);
}

// Maps `path` read-only. Throws EngineError: "Table does not exist." (or "File
// does not exist." when `is_table` is false) with the path, "Permission denied.",
// "Cannot open file." with the system's reason; NotRegularFile, at once and
// without blocking, for a FIFO, a device, a socket or a folder.
std::unique_ptr<ByteSource> MapFile(const std::string& path, bool is_table);

std::unique_ptr<ByteSource> MemorySource(std::vector<unsigned char> bytes, std::string path);

}  // namespace engine::io
