// Writing the page file so that a failure never costs the former page: the bytes
// go to a new file in the same folder, which replaces the old one only once it
// is whole and on disk.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace page {

class PageFile {
 public:
  // Checks that the file at `path` (file system encoding) may be replaced and
  // creates the new file beside it. Throws base::EFCreateError ("Cannot create
  // file "<full path>". <system text>") and then has touched nothing.
  explicit PageFile(const std::string& path);
  // Removes the new file unless Commit() has put it in place.
  ~PageFile();
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  // Appends bytes to the new file. Throws base::EWriteError.
  void Write(std::string_view bytes);
  // Flushes the new file to disk and moves it over the old one, with the old
  // one's permission bits. Throws base::EWriteError when the bytes did not all
  // reach the disk, base::EFCreateError when the move fails.
  void Commit();

 private:
  void Discard() noexcept;

  std::string path_;         // as given, for the messages
  std::string target_;       // the file replaced: `path_` with symbolic links followed
  std::string temp_;         // the new file; empty when writing straight to `target_`
  int fd_ = -1;
  bool committed_ = false;
  bool replaces_ = false;    // a former file is there; its owner and bits go on
  off_t written_ = 0;        // bytes in the new file
  off_t writeback_from_ = 0; // where the bytes not yet sent on to the disk begin
#if defined(_WIN32)
  unsigned long attributes_ = 0;  // the former file's, given to the new one
#else
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
#endif
};

}  // namespace page
