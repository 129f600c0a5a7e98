// A dBASE table of many records whose bytes are all zero (blank texts) but for
// the header: sparse, so a page of gigabytes costs the disk nothing to offer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/dbf_builder.h"

namespace testing_support {

// `fields` one-character text fields, `records` records.
inline void WriteBlankDbf(const std::string& path, int fields, uint32_t records) {
  std::vector<DbfField> spec;
  for (int i = 0; i < fields; ++i) spec.push_back({"F" + std::to_string(i), 'C', 1});
  const Bytes header = DbfBuilder(0x03, spec).HeaderRecords(records).Build();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  const auto record_length = static_cast<std::uintmax_t>(fields + 1);
  std::filesystem::resize_file(path, header.size() + std::uintmax_t{records} * record_length);
}

}  // namespace testing_support
