// The page file's steps on each system (page_file_os_posix.cpp,
// page_file_os_win32.cpp), which page_file.cpp runs in one order on both.
// Descriptors are the C runtime's on both systems; an error is the system's own
// code (errno, or a Win32 error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/exception.h"
#include "platform/page_file/page_file.h"

namespace platform::page_file::os {

#if defined(_WIN32)
using Error = unsigned long;
// A new file there takes the folder's inherited permissions by itself.
inline constexpr bool kNewPagesLikePlainFiles = false;
#else
using Error = int;
// A new page gets what a plain new file gets in its folder (umask, default ACL).
inline constexpr bool kNewPagesLikePlainFiles = true;
#endif

// The errors the flow names itself: no path at all, no open file.
extern const Error kNoSuchPath;
extern const Error kBadHandle;

// The messages, each naming the full path of `path` and the system's reason.
base::EFCreateError CreateError(const std::string& path, Error error);
base::EWriteError WriteError(const std::string& path, Error error);

// The file a page at `path` replaces. POSIX follows symbolic links, so that a
// link stays a link, refusing a stranger's link in a shared sticky folder.
std::string Target(const std::string& path);

enum class Found { kNothing, kFile, kDevice };
// What stands at `target` now. Throws the creation error for `path` where no
// page may go: a folder, a read-only file, one the caller may not write. A
// file's owner, bits and attributes go into `kept`; a device, which holds no
// former page, is opened into `fd` to be written directly.
Found Probe(const std::string& path, const std::string& target, Kept& kept, int& fd);

// The path of the new file `name` beside `target`, and the name of `target`.
std::string Beside(const std::string& target, const std::string& name);
std::string NameOf(const std::string& target);
unsigned long ProcessId();

// A file made beside the page: made the plain way, to see what a new file
// gets there, or the private one the page is written to.
enum class NewFile { kPlain, kPrivate };
// Creates `path`, which must not exist, and lists it among the temporaries a
// signal removes. -1 with `error` set when it cannot; NameTaken(error) tells
// that another file holds the name.
int CreateNew(const std::string& path, NewFile kind, int& listing, Error& error);
bool NameTaken(Error error);
// What a plain new file got (POSIX: bits, ACL and extended attributes).
void ReadKept(int fd, Kept& kept);

// Writes part of `bytes`; 0 with `error` set when nothing could be written.
std::size_t WriteSome(int fd, std::string_view bytes, Error& error);
// Sends the bytes written from `from` to `to` on to the disk, without waiting.
void StartWriteback(int fd, std::uint64_t from, std::uint64_t to);
// Gives the new file what the page keeps before its bytes are flushed (POSIX:
// owner, attributes, bits).
void BeforeFlush(int fd, const Kept& kept, bool replaces);
// Once the new file has taken the former one's place: POSIX makes the move
// durable, Windows gives it the former file's attributes.
void AfterReplace(const std::string& target, const Kept& kept, bool replaces);
bool Flush(int fd, Error& error);
bool Close(int fd, Error& error);
// Moves `from` over `to` in one step.
bool Replace(const std::string& from, const std::string& to, Error& error);
void Remove(const std::string& path) noexcept;

}  // namespace platform::page_file::os
