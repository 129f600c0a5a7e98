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
inline constexpr uint16_t kNoSuchTable = 0x2728;     // "Table does not exist."
inline constexpr uint16_t kNoSuchFile = 0x2704;      // "File does not exist."
inline constexpr uint16_t kPathNotFound = 0x2B03;    // "Path not found."
inline constexpr uint16_t kCannotOpen = 0x2708;      // "Cannot open file."
inline constexpr uint16_t kUnknownTableType = 0x2707;  // "Unknown table type."
inline constexpr uint16_t kCorruptHeader = 0x2301;   // "Corrupt table/index header."
inline constexpr uint16_t kCorruptFile = 0x2302;     // "Corrupt file - other than header."
inline constexpr uint16_t kCorruptMemo = 0x2303;     // "Corrupt Memo/BLOB file."
inline constexpr uint16_t kCorruptIndex = 0x2305;    // "Corrupt index."
inline constexpr uint16_t kIndexOutOfDate = 0x2F02;  // "Index is out of date."
inline constexpr uint16_t kParadox1 = 0x3305;        // "Paradox 1.0 tables are not supported."
inline constexpr uint16_t kPasswordRequired = 0x2902;  // "Insufficient table rights for operation. Password required."
inline constexpr uint16_t kTableBusy = 0x2803;       // "Table is busy."
inline constexpr uint16_t kPermissionDenied = 0x2B05;  // "Permission denied."
inline constexpr uint16_t kInvalidFileName = 0x2703;   // "Invalid file name."
inline constexpr uint16_t kNoSuchIndex = 0x270D;     // "Index does not exist."
inline constexpr uint16_t kMemoMissing = 0x220A;     // "BLOB file is missing."
}  // namespace status

class EngineError : public base::Exception {
 public:
  // `texts` are the report's lines in order, Windows-1251.
  EngineError(uint16_t status, std::vector<std::string> texts);
  uint16_t status() const { return status_; }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  uint16_t status_;
  std::vector<std::string> texts_;
};

// Builds the report "<text>" + "<label>: <path>", the path converted to Windows-1251.
EngineError MakeError(uint16_t status, const std::string& text, const std::string& label,
                      const std::string& path);

}  // namespace engine
