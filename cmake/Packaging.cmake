# Binary packages with CPack: `cpack -G DEB` in a build folder makes a Debian
# package that installs /usr/bin/tallyrun and its manual page; `cpack -G TGZ`
# a plain archive of the same files. In a Windows build (cmake/mingw-w64.cmake)
# `cpack` makes tallyrun-<release>-windows-x86_64.zip.

# The release is the one the program reports ("1.0c" of "1.0c 2000-05-02"),
# read from the header that defines it so that the two never disagree.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/common/version.h _version_line REGEX "VERSION_TEXT = \"")
if(NOT _version_line MATCHES "VERSION_TEXT = \"(([0-9][0-9A-Za-z.]*) [0-9-]+)\"")
  message(FATAL_ERROR "No VERSION_TEXT found in src/common/version.h")
endif()
set(TALLYRUN_VERSION_TEXT ${CMAKE_MATCH_1})
set(TALLYRUN_RELEASE ${CMAKE_MATCH_2})

set(TALLYRUN_PACKAGE_MAINTAINER "Tallyrun developers <tallyrun@example.org>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME tallyrun)
set(CPACK_PACKAGE_VERSION ${TALLYRUN_RELEASE})
set(CPACK_PACKAGE_VENDOR "Tallyrun developers")
set(CPACK_PACKAGE_CONTACT ${TALLYRUN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pointlist verification netmail for FidoNet coordinators")
set(CPACK_PACKAGE_DESCRIPTION
"Tallyrun is a command-line tool for the coordinator of a net or region in a
FidoNet-technology (FTN) network. In one unattended pass it reads its
settings, the coordinator's pointlist (or each node's own point segment
file) and the nodelist segment, and writes one netmail message per selected
node into the netmail directory, as numbered FTS-0001 stored messages that a
tosser such as crashmail packs and a mailer sends. Each message shows the
node's sysop the points that the coordinator's lists hold for that node.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TALLYRUN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS crashmail)
find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
if(DPKG_SHLIBDEPS_EXECUTABLE)
  # The libraries the binary really links, with the versions it needs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

find_program(DPKG_DEB_EXECUTABLE dpkg-deb)
if(WIN32)
  # For Windows a zip of one folder: tallyrun.exe, the README and the
  # manual, and the example net to start from.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_SYSTEM_NAME windows-x86_64)
elseif(DPKG_DEB_EXECUTABLE)
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/" "/out/")

include(CPack)
