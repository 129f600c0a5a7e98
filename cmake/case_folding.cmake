# Makes the table of Unicode's simple case folding (the C and S lines of
# CaseFolding.txt, from Debian's unicode-data) into a C++ source at build time,
# so the folding follows the Unicode data the system ships instead of a table
# kept by hand.
#   cmake -DINPUT=.../CaseFolding.txt -DOUTPUT=.../case_folding_table.cpp -P case_folding.cmake
file(STRINGS ${INPUT} lines REGEX "^[0-9A-F]+; [CS]; [0-9A-F]+;")
set(body "")
set(count 0)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([0-9A-F]+); [CS]; ([0-9A-F]+);" _ "${line}")
  string(APPEND body "    {0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count LESS 1000)
  message(FATAL_ERROR "${INPUT} holds only ${count} simple case foldings")
endif()
file(WRITE ${OUTPUT}.new
  "// Made at build time from ${INPUT}; do not edit.\n"
  "#include \"base/case_folding_table.h\"\n\n"
  "namespace base {\n\n"
  "const CaseFolding kCaseFoldings[] = {\n${body}};\n"
  "const std::size_t kCaseFoldingCount = ${count};\n\n"
  "}  // namespace base\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
