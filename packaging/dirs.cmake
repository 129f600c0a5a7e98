# Where the installed files go, shared by the install rules and their tests.
include(GNUInstallDirs)
# Trenvolis serves only the window, so it stays out of the shared library
# path, in a folder of the package's own. On a multiarch system that folder is
# under the architecture's (lib/x86_64-linux-gnu/lumtabra), as Debian keeps
# private libraries, and no ldconfig run is needed for it.
if(CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND CMAKE_LIBRARY_ARCHITECTURE)
  set(LUMTABRA_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/lumtabra)
else()
  set(LUMTABRA_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/lumtabra)
endif()
