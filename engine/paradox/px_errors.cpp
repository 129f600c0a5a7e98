/*
 * Builds the errors for damaged or outdated Paradox files, pairing a status and fixed text with a
 * labelled path; the functions return the error, and the caller throws it.
 */
#include "engine/paradox/px_errors.h"

namespace engine::paradox {
namespace {

const char* Label(FileRole role) { return role == FileRole::kTable ? "Table" : "File"; }

}  // namespace

EngineError CorruptHeader(const std::string& path, FileRole role) {
  return MakeError(status::kCorruptHeader, "Corrupt table/index header.", Label(role), path);
}

EngineError CorruptBody(const std::string& path, FileRole role) {
  return MakeError(status::kCorruptFile, "Corrupt file - other than header.", Label(role), path);
}

// Takes no role, since index reports carry the "File" label in every case.
EngineError CorruptIndex(const std::string& path) {
  return MakeError(status::kCorruptIndex, "Corrupt index.", "File", path);
}

EngineError IndexOutOfDate(const std::string& path) {
  return MakeError(status::kIndexOutOfDate, "Index is out of date.", "File", path);
}

}  // namespace engine::paradox
