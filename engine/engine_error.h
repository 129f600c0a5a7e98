// Errors of the engine: a status code and a report, a first line saying what is
// wrong and context lines such as "Table: /full/path".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/exception.h"

namespace engine {

// Status codes and their customary report texts.
namespace status {
inline constexpr uint16_t kNoSuchTable = 0x2728;       // "Table does not exist."
inline constexpr uint16_t kNoSuchFile = 0x2704;        // "File does not exist."
inline constexpr uint16_t kPathNotFound = 0x2B03;      // "Path not found."
inline constexpr uint16_t kCannotOpen = 0x2708;        // "Cannot open file."
inline constexpr uint16_t kUnknownTableType = 0x2707;  // "Unknown table type."
inline constexpr uint16_t kCorruptHeader = 0x2301;     // "Corrupt table/index header."
inline constexpr uint16_t kCorruptFile = 0x2302;       // "Corrupt file - other than header."
inline constexpr uint16_t kCorruptMemo = 0x2303;       // "Corrupt Memo/BLOB file."
inline constexpr uint16_t kCorruptIndex = 0x2305;      // "Corrupt index."
inline constexpr uint16_t kIndexOutOfDate = 0x2F02;    // "Index is out of date."
inline constexpr uint16_t kParadox1 = 0x3305;          // "Paradox 1.0 tables are not supported."
inline constexpr uint16_t kPasswordRequired =
    0x2902;  // "Insufficient table rights for operation. Password required."
inline constexpr uint16_t kTableBusy = 0x2803;         // "Table is busy."
inline constexpr uint16_t kPermissionDenied = 0x2B05;  // "Permission denied."
inline constexpr uint16_t kInvalidFileName = 0x2703;   // "Invalid file name."
inline constexpr uint16_t kNoSuchIndex = 0x270D;       // "Index does not exist."
inline constexpr uint16_t kMemoMissing = 0x220A;       // "BLOB file is missing."
inline constexpr uint16_t kInvalidPassword = 0x271F;   // "Invalid password given."
inline constexpr uint16_t kForeignIndex = 0x2309;      // "Foreign index file format."
}  // namespace status

class EngineError : public base::Exception {
 public:
  // `texts` are the report's lines in order, Windows-1251; `paths` the files
  // they name, as the file system spells them.
  EngineError(uint16_t status, std::vector<std::string> texts, std::vector<std::string> paths = {});
  uint16_t status() const { return status_; }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  uint16_t status_;
  std::vector<std::string> texts_;
};

// A file that is there but is not a regular file (a FIFO, a device, a socket,
// a folder). Refused at once, companions too, as reading one may block or
// never end; readers that pass over an unreadable companion let this through.
class NotRegularFile : public EngineError {
 public:
  using EngineError::EngineError;
};

// A file cut short by another program while it was being read. Every count
// and record read from it may be wrong, so nothing that read it may pass as a
// result.
class FileChanged : public EngineError {
 public:
  using EngineError::EngineError;
};

// "<label>: <path>", the path converted to Windows-1251, as reports name files.
std::string PathLine(const std::string& label, const std::string& path);

// Why a companion file could not be opened, from its report: the report's
// lines but the last, which names the file.
std::string OpenTrouble(const EngineError& error);

// Builds the report "<text>" + "<label>: <path>".
EngineError MakeError(uint16_t status, const std::string& text, const std::string& label,
                      const std::string& path);

}  // namespace engine
