// The shell-open library: one function that opens a file in the viewer the
// desktop associates with it.
#pragma once

#if defined(_WIN32)
#if defined(TRENVOLIS_BUILD)
#define TRENVOLIS_API extern "C" __declspec(dllexport)
#else
#define TRENVOLIS_API extern "C" __declspec(dllimport)
#endif
#else
#define TRENVOLIS_API extern "C" __attribute__((visibility("default")))
#endif

// `path` is a zero-terminated path in the file system's encoding. On Linux the
// desktop's opener (xdg-open) is started with the path as its one argument and
// is not waited for; an empty or null path opens nothing. Nothing is reported:
// a path that cannot be opened is the opener's to tell.
TRENVOLIS_API void ShellExec(const char* path);
