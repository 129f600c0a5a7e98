# Who may include whom, and the tests that hold the tree to it.
#
# The table: a folder, then what its files may include besides the standard
# library, the OS and their own folder. "X/*" is any header directly in X,
# "X/**" any header in X and below, anything else one header. A file belongs to
# the longest folder of the table that holds it. Qt (<Q...>) only in app/.
set(LUMTABRA_LAYERS
  "base/"
  "engine/ base/* engine/* engine/bytes/* engine/io/* engine/dbase/dbase_table.h engine/paradox/paradox_table.h engine/text/text_table.h"
  "engine/bytes/ engine/*"
  "engine/io/ base/* engine/* engine/bytes/*"
  "engine/dbase/ base/* engine/* engine/bytes/* engine/io/*"
  "engine/paradox/ base/* engine/* engine/bytes/* engine/io/*"
  "engine/text/ base/* engine/* engine/bytes/* engine/io/*"
  "table/ base/* engine/engine.h engine/engine_error.h engine/open_options.h engine/table_source.h engine/value.h"
  "page/ base/* table/* platform/ports/* platform/page_file/*"
  "view/ base/* table/* platform/ports/*"
  "platform/ base/* platform/ports/*"
  "platform/ports/"
  "platform/posix/ base/* platform/* platform/ports/*"
  "platform/win32/ base/* platform/* platform/ports/*"
  "platform/page_file/ base/* platform/ports/*"
  "platform/trenvolis/ base/* platform/ports/* trenvolis/*"
  "trenvolis/"
  "window/ platform/ports/*"
  "cli/ base/* table/* page/* view/* platform/**"
  "app/ base/* table/* page/* view/* platform/** window/*"
  "app_win32/ base/* table/* page/* view/* platform/** window/*"
)
# The folders whose files the table governs; tests/, fuzz/ and bench/ may
# include anything.
set(LUMTABRA_LAYER_ROOTS base engine table page view platform trenvolis window cli app app_win32)

# Run as a script (cmake/check_include_lines.cmake), only the table is wanted.
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

# The compiler's side: what code inside a target can reach is its own include
# set, its private header folder and the public ones of what it links.
#   lumtabra_layer(target [REACHES header...] [NEVER header...])
# A REACHES case compiles an #include of the header with the target's include
# set; a NEVER case passes only when the compiler says that very header is not
# found. Each is a test named layers.<target>.<REACHES|NEVER>.<header>.
set(lumtabra_layer_flags -std=c++20 -fsyntax-only)
if(NOT WIN32)
  # As the libraries are built: Qt's headers insist on it.
  list(APPEND lumtabra_layer_flags -fPIC)
endif()
function(lumtabra_layer target)
  cmake_parse_arguments(ARG "" "" "REACHES;NEVER" ${ARGN})
  if(NOT TARGET ${target})
    message(FATAL_ERROR "layers: no target ${target}")
  endif()
  foreach(kind REACHES NEVER)
    foreach(header IN LISTS ARG_${kind})
      # A header that does not exist would pass a NEVER case forever.
      if(header MATCHES "/" AND NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
        message(FATAL_ERROR "layers: ${header} of ${target} is not in the tree")
      endif()
      string(MAKE_C_IDENTIFIER "${header}" stem)
      set(probe ${PROJECT_BINARY_DIR}/layers/${target}/${kind}_${stem}.cpp)
      if(header MATCHES "/")
        file(CONFIGURE OUTPUT ${probe} CONTENT "#include \"${header}\"\n")
      else()
        file(CONFIGURE OUTPUT ${probe} CONTENT "#include <${header}>\n")
      endif()
      set(name layers.${target}.${kind}.${header})
      add_test(NAME ${name}
        COMMAND ${CMAKE_CXX_COMPILER} ${lumtabra_layer_flags}
          "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>" ${probe}
        COMMAND_EXPAND_LISTS)
      # The compiler's own words, untranslated, for the NEVER cases to read.
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "LC_ALL=C")
      if(kind STREQUAL "NEVER")
        string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" escaped "${header}")
        # GCC: "x.h: No such file or directory"; clang: "'x.h' file not found".
        set_tests_properties(${name} PROPERTIES
          PASS_REGULAR_EXPRESSION "error: ${escaped}: No such file|'${escaped}' file not found")
      endif()
    endforeach()
  endforeach()
endfunction()

lumtabra_layer(lumtabra_base
  REACHES base/codepage_common.h
  NEVER engine/value.h table/ttable.h platform/ports/regional_settings.h)
lumtabra_layer(lumtabra_engine_core
  REACHES engine/io/mapped_file.h base/exception.h
  NEVER table/ttable.h engine/dbase/dbf_header.h)
lumtabra_layer(lumtabra_engine_dbase
  REACHES engine/dbase/dbf_header.h engine/value.h engine/bytes/byte_view.h engine/io/sibling_files.h base/codepage.h
  NEVER engine/paradox/px_header.h engine/io/mapped_file.h table/ttable.h page/page_composer.h
    platform/ports/file_dialog.h)
lumtabra_layer(lumtabra_engine_paradox
  REACHES engine/paradox/px_header.h engine/civil_date.h
  NEVER engine/dbase/dbf_header.h engine/text/text_table.h table/ttable.h)
lumtabra_layer(lumtabra_engine_text
  REACHES engine/text/schema_file.h engine/io/byte_source.h
  NEVER engine/paradox/px_header.h table/ttable.h)
lumtabra_layer(lumtabra_engine
  REACHES engine/engine.h engine/dbase/dbase_table.h engine/paradox/paradox_table.h engine/text/text_table.h
  NEVER engine/paradox/px_header.h engine/dbase/dbf_header.h table/ttable.h cli/flags.h)
lumtabra_layer(lumtabra_table
  REACHES table/ttable.h engine/engine.h engine/value.h base/exception.h
  NEVER engine/paradox/px_header.h engine/dbase/dbf_header.h engine/bytes/byte_view.h engine/io/byte_source.h
    page/page_composer.h QWidget)
foreach(page_target lumtabra_display lumtabra_generate)
  lumtabra_layer(${page_target}
    REACHES table/ttable.h table/value.h platform/ports/regional_settings.h base/cp1251.h
    NEVER engine/dbase/dbf_header.h engine/io/sibling_files.h platform/process_regional_settings.h
      view/view_command.h cli/flags.h app/tlumtabra.h QWidget)
endforeach()
lumtabra_layer(lumtabra_generate REACHES page/page_composer.h page/display_text.h NEVER page/display_number.h)
lumtabra_layer(lumtabra_view
  REACHES table/ttable.h platform/ports/shell_open.h
  NEVER page/page_composer.h engine/paradox/px_header.h platform/process_regional_settings.h QWidget)
lumtabra_layer(lumtabra_platform
  REACHES platform/process_regional_settings.h platform/ports/regional_settings.h base/cp1251.h
  NEVER table/ttable.h page/page_composer.h cli/flags.h)
lumtabra_layer(lumtabra_page_file
  REACHES base/full_path.h base/exception.h
  NEVER table/ttable.h page/page_composer.h cli/flags.h)
lumtabra_layer(lumtabra_page_composer REACHES platform/page_file/page_file.h NEVER platform/page_file/page_file_os.h)
lumtabra_layer(lumtabra_shell_open
  REACHES platform/ports/shell_open.h trenvolis/trenvolis.h
  NEVER table/ttable.h page/page_composer.h)
lumtabra_layer(trenvolis NEVER base/exception.h platform/ports/shell_open.h)
lumtabra_layer(lumtabra_window
  REACHES platform/ports/file_dialog.h
  NEVER base/exception.h page/page_composer.h table/ttable.h)
lumtabra_layer(lumtabra_cli
  REACHES page/generate_command.h page/settings_table.h view/view_command.h platform/process_regional_settings.h
  NEVER app/tlumtabra.h window/window_design.h engine/paradox/px_header.h page/display_number.h QWidget)
if(WIN32)
  lumtabra_layer(lumtabra_app_win32
    REACHES page/generate_command.h platform/win32/win32_file_dialog.h window/window_design.h
    NEVER app/tlumtabra.h cli/flags.h engine/dbase/dbf_header.h)
else()
  lumtabra_layer(lumtabra_platform REACHES platform/posix/posix_locale_mapping.h)
  if(TARGET lumtabra_app)
    lumtabra_layer(lumtabra_app
      REACHES QWidget page/generate_command.h platform/trenvolis/trenvolis_shell_open.h window/window_design.h
      NEVER engine/paradox/px_header.h cli/flags.h app_win32/tlumtabra.h)
  endif()
endif()

# The lines' side: every quoted include names a header by its path from the
# source root, without "..", in a folder its file's row allows; and no product
# target puts the source tree itself on a path.
set(lumtabra_source_root_targets)
get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
while(dirs)
  list(POP_FRONT dirs d)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${d})
  string(REGEX MATCH "^[^/]+" top "${rel}")
  if(NOT top IN_LIST LUMTABRA_LAYER_ROOTS)
    continue()
  endif()
  get_property(subdirs DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
  list(APPEND dirs ${subdirs})
  get_property(targets DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(own ${t} INCLUDE_DIRECTORIES)
    get_target_property(given ${t} INTERFACE_INCLUDE_DIRECTORIES)
    if(${PROJECT_SOURCE_DIR} IN_LIST own OR ${PROJECT_SOURCE_DIR} IN_LIST given)
      list(APPEND lumtabra_source_root_targets ${t})
    endif()
  endforeach()
endwhile()
string(REPLACE ";" "," lumtabra_source_root_targets "${lumtabra_source_root_targets}")
add_test(NAME layers.include_lines
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSOURCE_ROOT_TARGETS=${lumtabra_source_root_targets}
    -P ${PROJECT_SOURCE_DIR}/cmake/check_include_lines.cmake)
