# Which implementation of the operating system's services is built (see
# src/platform/CMakeLists.txt): TALLYRUN_PLATFORM_ENDINGS_LEFT_OUT lists the
# file endings (before ".cpp", and before "_test.cpp" for the tests) that
# this build leaves out.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(_portable_default OFF)
else()
  set(_portable_default ON)
endif()
option(TALLYRUN_PORTABLE_POSIX
  "Build the platform layer with POSIX.1-2008 calls only, as on the BSDs and macOS" ${_portable_default})

if(WIN32)
  set(TALLYRUN_PLATFORM_ENDINGS_LEFT_OUT posix linux portable)
elseif(TALLYRUN_PORTABLE_POSIX)
  set(TALLYRUN_PLATFORM_ENDINGS_LEFT_OUT windows linux)
else()
  set(TALLYRUN_PLATFORM_ENDINGS_LEFT_OUT windows portable)
endif()
