// Start-up of both programs: standard input, output and error are open.
#pragma once

namespace base {

// Opens the null device on whichever of descriptors 0, 1 and 2 is closed, as
// the first thing a program does: a file opened later would take the free
// number, and a message meant for standard error would land in a page.
void OpenClosedStandardDescriptors();

}  // namespace base
