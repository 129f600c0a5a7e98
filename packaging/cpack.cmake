# The Debian package: cd BUILD && cpack -G DEB. Its dependencies are worked out
# by dpkg-shlibdeps from the libraries the programs link, so they carry
# Debian's own package names and versions.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumtabra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Lumtabra)
set(LUMTABRA_MAINTAINER "Lumtabra developers <lumtabra@localhost>" CACHE STRING
  "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${LUMTABRA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Paradox and dBASE tables to static HTML pages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# The packaging's own revision after the program's version (2.0.0-1): the
# package is built from the program's tree, but its changelog and name follow
# Debian's form for a packaged program.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The view command hands the page to xdg-open; Qt's translations give the
# dialogs the user's language. Both are wanted, neither is needed to run.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
# bash-completion loads the installed completion of lumtabra-cli.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
# The summary above becomes the first line; CPack indents the rest and marks
# the empty line between paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lumtabra turns one Paradox (.db), dBASE-family (.dbf: dBASE III to level 7,
FoxPro, Visual FoxPro) or schema-described text table into a static HTML page:
a header row with the field names and one row per record, shaped by page
settings (title, colours, background pictures, heading, border, width,
padding, spacing, alignment) and ordered by one of the table's indexes.

It comes as a Qt window, lumtabra, and a command-line twin, lumtabra-cli,
for scripts and batch work.")

# The package's documentation as Debian wants it: the licence in the
# machine-readable copyright format, a Debian changelog (gzipped, -n keeping it
# the same from one build to the next) whose version and maintainer are the
# package's, a lintian override, and the sample tables the man pages' examples
# use.
set(LUMTABRA_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(lumtabra_changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian ${lumtabra_changelog} @ONLY)
if(LUMTABRA_GZIP)
  add_custom_command(OUTPUT ${lumtabra_changelog}.gz
    COMMAND ${LUMTABRA_GZIP} -9nc ${lumtabra_changelog} > ${lumtabra_changelog}.gz
    DEPENDS ${lumtabra_changelog} VERBATIM)
  add_custom_target(lumtabra_changelog ALL DEPENDS ${lumtabra_changelog}.gz)
  set(lumtabra_changelog ${lumtabra_changelog}.gz)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${lumtabra_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Built outside Debian's archive, the first upload has no bug of Debian's to close.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME lumtabra)
install(FILES ${PROJECT_SOURCE_DIR}/samples/price.dbf ${PROJECT_SOURCE_DIR}/samples/price.dbt
  ${PROJECT_SOURCE_DIR}/samples/price.mdx DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

include(CPack)
