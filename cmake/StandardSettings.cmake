# Sanitizers and debug checks, switched by options so that CI only flips them.
option(ENABLE_SANITIZER_ADDRESS "Build with AddressSanitizer" OFF)
option(ENABLE_SANITIZER_UNDEFINED "Build with UndefinedBehaviorSanitizer" OFF)

add_library(tallyrun_settings INTERFACE)
target_compile_definitions(tallyrun_settings INTERFACE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)

set(_sanitizers "")
if(ENABLE_SANITIZER_ADDRESS)
  list(APPEND _sanitizers address)
endif()
if(ENABLE_SANITIZER_UNDEFINED)
  list(APPEND _sanitizers undefined)
endif()
if(_sanitizers)
  list(JOIN _sanitizers "," _sanitizer_list)
  target_compile_options(tallyrun_settings INTERFACE
    -fsanitize=${_sanitizer_list} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(tallyrun_settings INTERFACE -fsanitize=${_sanitizer_list})
endif()
