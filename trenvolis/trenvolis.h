// The shell-open library: one function that opens a file in the viewer the
// desktop associates with it.
#pragma once

#if defined(_WIN32)
#define TRENVOLIS_API extern "C" __declspec(dllexport)
#else
#define TRENVOLIS_API extern "C" __attribute__((visibility("default")))
#endif

// `path` is a zero-terminated path in the file system's encoding.
TRENVOLIS_API void ShellExec(const char* path);
