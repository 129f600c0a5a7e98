# Warnings for the project's own targets; call lumtabra_warnings(target).
function(lumtabra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # GCC 12 warns of overlapping copies in std::string code it inlines at -O3
  # that cannot overlap (GCC bugs 105329, 105651; fixed in 13).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(LUMTABRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Keeps the sources of the platform being built: a file ending in _win32.cpp
# builds only for Windows, one ending in _posix.cpp everywhere else, and on
# Windows a file with a _win32 twin beside it (x.cpp, x_win32.cpp) gives way.
function(lumtabra_platform_sources var)
  set(kept)
  foreach(f IN LISTS ${var})
    if(WIN32)
      string(REGEX REPLACE "\\.cpp$" "_win32.cpp" twin "${f}")
      if(f MATCHES "_posix\\.cpp$" OR (NOT f MATCHES "_win32\\.cpp$" AND EXISTS "${twin}"))
        continue()
      endif()
    elseif(f MATCHES "_win32\\.cpp$")
      continue()
    endif()
    list(APPEND kept ${f})
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# A library made of the sources that match GLOBS in the current folder.
function(lumtabra_library name)
  cmake_parse_arguments(ARG "" "" "GLOBS;LINKS;PUBLIC_LINKS" ${ARGN})
  set(sources)
  foreach(g IN LISTS ARG_GLOBS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${g})
    list(APPEND sources ${found})
  endforeach()
  lumtabra_platform_sources(sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} PUBLIC ${ARG_PUBLIC_LINKS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON LINKER_LANGUAGE CXX)
  lumtabra_warnings(${name})
endfunction()
