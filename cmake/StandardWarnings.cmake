# Warnings for our own targets; third-party code (GoogleTest) does not link this.
option(WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

add_library(tallyrun_warnings INTERFACE)
target_compile_options(tallyrun_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(WARNINGS_AS_ERRORS)
  target_compile_options(tallyrun_warnings INTERFACE -Werror)
endif()
