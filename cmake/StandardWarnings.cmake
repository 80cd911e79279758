# Warnings for our own targets; third-party code (GoogleTest) does not link this.
# A git checkout is where the code is changed, so a new warning stops the
# build there; a release tarball may meet a newer compiler with warnings of
# its own, and is built with them shown but not fatal.
if(EXISTS ${PROJECT_SOURCE_DIR}/.git)
  set(_warnings_as_errors_default ON)
else()
  set(_warnings_as_errors_default OFF)
endif()
option(WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ${_warnings_as_errors_default})

add_library(tallyrun_warnings INTERFACE)
target_compile_options(tallyrun_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wnull-dereference)
# clang lacks these three (or takes them without effect); only gcc gets them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(tallyrun_warnings INTERFACE -Wlogical-op -Wduplicated-cond)
  # On Windows std::int64_t is long long, so the cast that hands one to
  # "%lld" (needed where it is long, on Linux) is useless there only.
  if(NOT WIN32)
    target_compile_options(tallyrun_warnings INTERFACE -Wuseless-cast)
  endif()
endif()
if(WARNINGS_AS_ERRORS)
  target_compile_options(tallyrun_warnings INTERFACE -Werror)
endif()
