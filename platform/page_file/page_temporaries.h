// The temporary files of the pages being written, listed so that a signal that
// ends the program (Ctrl-C, SIGTERM, SIGHUP; on Windows the console's Ctrl-C,
// Ctrl-Break and close) removes them before it does. The list is a fixed table
// of slots, so the signal handler walks it with async-signal-safe calls only.
#pragma once

#include <functional>
#include <string>

namespace platform::temporaries {

// Runs `create`, which makes the file at `path` and returns its descriptor (or
// -1 with errno set), and lists the file, in one step that no signal splits.
// Returns what `create` returned, errno kept. `slot` is the listing, or -1
// when the file is not listed: the list is full, or the program is already
// ending, and then nothing is created and the result is -1 with EINTR.
int CreateListed(const std::string& path, const std::function<int()>& create, int& slot);

// Takes a file off the list once it has been renamed or removed.
void Unlist(int slot) noexcept;

// Once, at start-up: these signals remove the listed files and then end the
// program as they would have, so the exit status still names the signal. A
// signal that was ignored at start stays ignored.
void RemoveOnFatalSignals();

}  // namespace platform::temporaries
