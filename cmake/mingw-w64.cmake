# Cross-compiles tallyrun.exe, a static console program for 64-bit Windows,
# with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The tests are built too, GoogleTest from its source (TALLYRUN_GOOGLETEST_SOURCE,
# Debian's googletest package by default), and run under Wine
# (CMAKE_CROSSCOMPILING_EMULATOR, cmake/wine-run.sh) where wine64 is found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
# The posix flavour of the compiler has std::thread and the rest of the
# threads of the standard library, which the tests use.
find_program(CMAKE_C_COMPILER NAMES ${_mingw}-gcc-posix ${_mingw}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_mingw}-g++-posix ${_mingw}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file that runs anywhere: the C and C++ runtimes and winpthread linked
# in, no DLL to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TALLYRUN_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT TALLYRUN_WINE)
  find_program(TALLYRUN_WINE NAMES wine64 wine)
endif()
if(TALLYRUN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
