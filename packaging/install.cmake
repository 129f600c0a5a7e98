# Install rules for a Linux desktop, and the Debian package (cpack.cmake):
#   cmake --install BUILD --prefix /usr        (DESTDIR honoured)
#   cd BUILD && cpack -G DEB
if(WIN32 OR APPLE)
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/dirs.cmake)

set(lumtabra_packaging ${CMAKE_CURRENT_LIST_DIR})

# Man pages go in gzipped, as Debian wants them; -n keeps the name and time out
# of the header so the package is the same from one build to the next.
find_program(LUMTABRA_GZIP gzip)
# OPTIONS_FROM names the program that prints the page's OPTIONS, which then
# take the place of its line @LUMTABRA_OPTIONS@.
function(lumtabra_man_page page)
  cmake_parse_arguments(ARG "" "OPTIONS_FROM" "" ${ARGN})
  # The version in the page's footer is the project's.
  set(source ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page})
  if(ARG_OPTIONS_FROM)
    add_custom_command(OUTPUT ${source}
      COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${lumtabra_packaging}/${page} -DOUTPUT=${source}
        -DOPTIONS_TOOL=$<TARGET_FILE:${ARG_OPTIONS_FROM}> -DPROJECT_VERSION=${PROJECT_VERSION}
        -P ${lumtabra_packaging}/man_page.cmake
      DEPENDS ${lumtabra_packaging}/${page} ${lumtabra_packaging}/man_page.cmake ${ARG_OPTIONS_FROM} VERBATIM)
  else()
    configure_file(${lumtabra_packaging}/${page} ${source} @ONLY)
  endif()
  string(REPLACE "." "_" target lumtabra_man_${page})
  if(LUMTABRA_GZIP)
    set(built ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.gz)
    add_custom_command(OUTPUT ${built}
      COMMAND ${LUMTABRA_GZIP} -9nc ${source} > ${built}
      DEPENDS ${source} VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${built})
    install(FILES ${built} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    add_custom_target(${target} ALL DEPENDS ${source})
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()

install(TARGETS lumtabra-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
lumtabra_man_page(lumtabra-cli.1 OPTIONS_FROM lumtabra_man_options)
# The completion script is the program's own, made from its flag table; bash
# loads it from here the first time lumtabra-cli is completed.
if(NOT CMAKE_CROSSCOMPILING)
  set(lumtabra_completion ${CMAKE_CURRENT_BINARY_DIR}/packaging/lumtabra-cli.bash)
  add_custom_command(OUTPUT ${lumtabra_completion}
    COMMAND lumtabra-cli --completion bash > ${lumtabra_completion}
    DEPENDS lumtabra-cli VERBATIM)
  add_custom_target(lumtabra_completion ALL DEPENDS ${lumtabra_completion})
  install(FILES ${lumtabra_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME lumtabra-cli)
endif()

if(TARGET lumtabra)
  # The window finds Trenvolis through an RPATH relative to itself, so an
  # installed tree still works after it is moved.
  file(RELATIVE_PATH lumtabra_bin_to_lib /${CMAKE_INSTALL_BINDIR} /${LUMTABRA_PRIVATE_LIBDIR})
  set_target_properties(lumtabra PROPERTIES INSTALL_RPATH "$ORIGIN/${lumtabra_bin_to_lib}")
  install(TARGETS lumtabra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS trenvolis LIBRARY DESTINATION ${LUMTABRA_PRIVATE_LIBDIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  lumtabra_man_page(lumtabra.1)

  install(FILES ${lumtabra_packaging}/lumtabra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # Paradox tables get a MIME type of their own, so file managers offer the window.
  install(FILES ${lumtabra_packaging}/lumtabra-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME lumtabra.xml)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${lumtabra_packaging}/icons/lumtabra-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME lumtabra.png)
  endforeach()
  install(FILES ${lumtabra_packaging}/icons/lumtabra.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

include(${lumtabra_packaging}/cpack.cmake)
