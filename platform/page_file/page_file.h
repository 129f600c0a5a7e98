// Writing the page file so that a failure never costs the former page: the bytes
// go to a new file in the same folder, which replaces the old one only once it
// is whole and on disk.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
namespace page_file {

// What the page gets at Commit: the former file's, or a plain new file's.
struct Kept {
#if defined(_WIN32)
  unsigned long attributes = 0;  // hidden, archive and the like
#else
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<std::pair<std::string, std::string> > attributes;  // extended attributes, the ACL among them
#endif
};

}  // namespace page_file

class PageFile {
 public:
  // Checks that the file at `path` (file system encoding) may be replaced and
  // creates the new file beside it, readable by its owner alone until Commit.
  // Throws base::EFCreateError ("Cannot create file "<full path>". <system
  // text>") and then has touched nothing.
  explicit PageFile(const std::string& path);
  // Removes the new file unless Commit() has put it in place.
  ~PageFile();
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  // Appends bytes to the new file. Throws base::EWriteError, whose detail names
  // the page and the system's reason.
  void Write(std::string_view bytes);
  // Flushes the new file to disk and moves it over the old one, with the old
  // one's owner, permission bits, ACL and extended attributes (a new page gets
  // those of a plain new file). Throws base::EWriteError when the bytes did not
  // all reach the disk, base::EFCreateError when the move fails.
  void Commit();

 private:
  void CreateTemporary();
  void Discard() noexcept;

  std::string path_;    // as given, for the messages
  std::string target_;  // the file replaced: on POSIX `path_` with symbolic links followed
  std::string temp_;    // the new file; empty when writing straight to `target_`
  int fd_ = -1;
  int listing_ = -1;  // the new file's place among the temporaries a signal removes
  bool committed_ = false;
  bool replaces_ = false;             // a former file is there; what it keeps goes on
  std::uint64_t written_ = 0;         // bytes in the new file
  std::uint64_t writeback_from_ = 0;  // where the bytes not yet sent on to the disk begin
  page_file::Kept kept_;
};

// Throws the creation error for `path` when a page written there would replace
// one of `table_files`, the files of the table being read, however the path
// spells it: through "..", symbolic or hard links, or in another letter case
// beside the file (the engine finds a table's files whatever their case).
void RefuseTableFiles(const std::string& path, const std::vector<std::string>& table_files);

}  // namespace platform
