# How the project's libraries are declared, so that each layer sees only what
# it may include. Every library gets two folders of links in the build tree,
# which expose headers under their usual names ("engine/value.h"):
#   include/<target>/private  all of its own headers, seen by its own sources;
#   include/<target>/public   the headers its users see.
# A target sees its private folder and the public folders of what it links,
# never the source tree itself: a header outside them does not exist for it.
# cmake/layers.cmake checks the result against the table of layers.

# Keeps the sources of the platform being built: a file ending in _win32.cpp
# builds only for Windows, one ending in _posix.cpp everywhere else, and on
# Windows a file with a _win32 twin beside it (x.cpp, x_win32.cpp) gives way.
function(lumtabra_platform_sources var)
  set(kept)
  foreach(f IN LISTS ${var})
    if(NOT f MATCHES "\\.cpp$")
      # Headers listed among the sources (for Qt's moc) go along.
    elseif(WIN32)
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

# The files of the current folder that match the globs (relative to it).
function(_lumtabra_glob out)
  set(all)
  foreach(g IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${g})
    list(APPEND all ${found})
  endforeach()
  list(REMOVE_DUPLICATES all)
  list(SORT all)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Links to `headers` (full paths) under `root`, each by its path from the
# source root.
function(_lumtabra_link_headers root)
  foreach(h IN LISTS ARGN)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${h})
    get_filename_component(dir ${root}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${h} ${root}/${rel} COPY_ON_ERROR SYMBOLIC)
  endforeach()
endfunction()

# Sorts `headers` into the public and the private ones. With PUBLIC_HEADERS
# only those are public; otherwise all are, but PRIVATE_HEADERS. A name in
# either list that is no header of the target is reported.
function(_lumtabra_split_headers name headers public_names private_names out_public)
  foreach(n IN LISTS public_names private_names)
    if(NOT ${CMAKE_CURRENT_SOURCE_DIR}/${n} IN_LIST headers)
      message(WARNING "${name}: ${n} is none of its headers")
    endif()
  endforeach()
  set(public)
  foreach(h IN LISTS headers)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${h})
    if(public_names)
      if(rel IN_LIST public_names)
        list(APPEND public ${h})
      endif()
    elseif(NOT rel IN_LIST private_names)
      list(APPEND public ${h})
    endif()
  endforeach()
  set(${out_public} ${public} PARENT_SCOPE)
endfunction()

# A library of the current folder:
#   lumtabra_library(name
#     GLOBS ...            its sources (a folder's main.cpp and *_main.cpp are its
#                          programs', never a library's)
#     [HEADERS ...]        its headers, by default the GLOBS with .cpp read as .h
#     [PUBLIC_HEADERS ...] when given, the only headers its users see (a reader's
#                          insides stay its own); otherwise they see all of its
#                          headers but
#     [PRIVATE_HEADERS ...]
#     [REST]               also every .cpp and .h of the folder that no other
#                          library here claims, so a new file needs no edit here
#     [INTERFACE]          headers only
#     [SHARED]
#     [LINKS ...] [PUBLIC_LINKS ...])
# Names in the header lists are relative to the current folder.
function(lumtabra_library name)
  cmake_parse_arguments(ARG "REST;INTERFACE;SHARED" ""
    "GLOBS;HEADERS;PUBLIC_HEADERS;PRIVATE_HEADERS;LINKS;PUBLIC_LINKS" ${ARGN})
  _lumtabra_glob(sources ${ARG_GLOBS})
  list(FILTER sources EXCLUDE REGEX "(/|_)main\\.cpp$")
  if(NOT ARG_HEADERS)
    list(TRANSFORM ARG_GLOBS REPLACE "\\.cpp$" ".h" OUTPUT_VARIABLE ARG_HEADERS)
  endif()
  _lumtabra_glob(headers ${ARG_HEADERS})
  set_property(DIRECTORY APPEND PROPERTY LUMTABRA_CLAIMED ${sources} ${headers})
  _lumtabra_split_headers(${name} "${headers}" "${ARG_PUBLIC_HEADERS}" "${ARG_PRIVATE_HEADERS}" public)

  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/public ${root}/private)
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    _lumtabra_link_headers(${root}/public ${public})
    target_include_directories(${name} INTERFACE ${root}/public)
    target_link_libraries(${name} INTERFACE ${ARG_LINKS} ${ARG_PUBLIC_LINKS})
    return()
  endif()
  _lumtabra_link_headers(${root}/public ${public})
  _lumtabra_link_headers(${root}/private ${headers})

  lumtabra_platform_sources(sources)
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${root}/public PRIVATE ${root}/private)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} PUBLIC ${ARG_PUBLIC_LINKS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON LINKER_LANGUAGE CXX)
  lumtabra_warnings(${name})
  if(ARG_REST)
    # A deferred call reads its arguments when it runs: pass their values.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _lumtabra_take_rest [[${name}]] [[${root}]])")
  endif()
endfunction()

# Once the folder's libraries are all declared: the files none of them claims
# join `name`, their headers public.
function(_lumtabra_take_rest name root)
  get_property(claimed DIRECTORY PROPERTY LUMTABRA_CLAIMED)
  _lumtabra_glob(files "*.cpp" "*.h")
  list(FILTER files EXCLUDE REGEX "(/|_)main\\.cpp$")
  if(claimed)
    list(REMOVE_ITEM files ${claimed})
  endif()
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  lumtabra_platform_sources(sources)
  set(headers ${files})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  if(sources)
    target_sources(${name} PRIVATE ${sources})
  endif()
  _lumtabra_link_headers(${root}/public ${headers})
  _lumtabra_link_headers(${root}/private ${headers})
endfunction()
