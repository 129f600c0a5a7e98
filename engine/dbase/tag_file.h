// What the two production index kinds (.mdx, .cdx) share: the file and its
// tag list, how a walk's damage and a cut under it are told apart, and the
// opening that gives no index when the tag list cannot be read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bytes/byte_view.h"
#include "engine/dbase/index_file.h"
#include "engine/io/byte_source.h"

namespace engine::dbase {

// A stored name or key: up to its first NUL, without the blanks around it.
inline std::string TagText(std::string_view raw) {
  const auto nul = raw.find('\0');
  if (nul != std::string_view::npos) raw = raw.substr(0, nul);
  while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
  while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
  return std::string(raw);
}

// A stand-alone index flagged descending whose leaves still ascend keeps its
// tree ascending and is read backwards; one whose leaves descend already is
// read as it is. `first` and `last` are the first and last keys walked.
inline void ReverseIfAscending(std::vector<uint32_t>& records, std::string_view first,
                               std::string_view last) {
  if (first < last) std::reverse(records.begin(), records.end());
}

// A kind of index file derives from this, and has `bool ReadTags()` fill
// tags_ and headers_ (false when the tag list cannot be read) and WalkTag
// walk one tag; both may throw bytes::OutOfRange and DamagedIndex.
class TagFile : public IndexFile {
 public:
  const std::vector<TagInfo>& tags() const override { return tags_; }
  const std::string& path() const override { return file_->path(); }
  const io::ByteSource& source() const { return *file_; }

  std::vector<uint32_t> Walk(std::size_t tag) const final {
    std::vector<uint32_t> records;
    try {
      records = WalkTag(tag);
    } catch (const bytes::OutOfRange&) {
      io::ThrowIfChanged(file_.get(), "File");
      throw DamagedIndex();
    } catch (const DamagedIndex&) {
      // Zeros where the file was cut off read as damage; the cut is the news.
      io::ThrowIfChanged(file_.get(), "File");
      throw;
    }
    io::ThrowIfChanged(file_.get(), "File");
    // The order is held now; the index pages are not read again for it.
    file_->Release(0, view_.size());
    return records;
  }

 protected:
  explicit TagFile(std::unique_ptr<io::ByteSource> file) : file_(std::move(file)), view_(file_->bytes()) {}
  virtual std::vector<uint32_t> WalkTag(std::size_t tag) const = 0;

  std::unique_ptr<io::ByteSource> file_;
  bytes::ByteView view_;
  std::vector<TagInfo> tags_;
  std::vector<std::size_t> headers_;  // each tag's header, by the file offset it starts at
};

// Opens `file` as an index file of kind `F`: nullptr when its tag list cannot
// be read; FileChanged when the file was cut short while it was.
template <class F>
std::unique_ptr<IndexFile> OpenTags(std::unique_ptr<io::ByteSource> file) {
  auto index = std::make_unique<F>(std::move(file));
  bool read = false;
  try {
    read = index->ReadTags();
  } catch (const bytes::OutOfRange&) {
  } catch (const DamagedIndex&) {
  }
  io::ThrowIfChanged(&index->source(), "File");
  if (!read) return nullptr;
  return index;
}

}  // namespace engine::dbase
