# Warnings for the project's own targets; call lumtabra_warnings(target).
function(lumtabra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # GCC 12 warns of overlapping copies in std::string code it inlines at -O3
  # that cannot overlap (GCC bugs 105329, 105651; fixed in 13), and of members
  # of a std::optional "maybe used uninitialized" that are set before use (GCC
  # bug 80635): the latter stays a warning, never an error.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-error=maybe-uninitialized)
  endif()
  if(LUMTABRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
