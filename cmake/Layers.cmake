# The layers of src/, bottom to top. A folder builds only on the folders of
# the layers below it: its files include headers of its own folder and of
# lower layers, never of a higher one. Folders that share a layer are
# written together, separated by commas ("a,b"); they may include one
# another, but not in a circle. src/CMakeLists.txt makes one library of
# each folder, linked to the libraries of the layer below, and
# cmake/CheckLayers.cmake checks the includes at every build.
#
#   platform  the operating system: files, directories, clock, console
#   common    what every subsystem uses: reporting, error codes, formatting,
#             the version, the FTN address types, ASCII tests
#   lists     the point table, the pointlist reader, list file discovery,
#             the address lists
#   config    the settings, the option language (which fills the address
#             lists), the mailer import, the recent scan
#   message   making and publishing one message: body texts and their
#             codes, header, kludge lines, numbers, temporaries, serials
#   walk      the nodelist cursor, the two walks, the point segment files,
#             the ledger of what each node got, the check of the lists
#   run       the run's sequence on top of them all
#
# Unit tests (*_test.cpp) keep the rule of their folder; they may also
# include the shared fakes and fixtures of tests/support ("support/...").
# No other file may. main.cpp, the program, stands above every layer.
set(TALLYRUN_LAYERS
  platform
  common
  lists
  config
  message
  walk
  run)

# A second rule, by folder: system headers that the folder's files (tests
# excepted) may not include, as regular expressions matched against the
# whole name between the angle brackets; functions they may not call (by
# name, also as std::name or ::name); and names they may not use at all
# (whole words). Every file, directory, process and environment variable
# of the machine is reached through platform/ (the FileSystem, Processes
# and Environment of the run's Platform), so that every fault can be had
# in a test; above it no file includes the system's own headers, opens a
# file, starts a program or reads the environment by itself. <cstdio>
# stays allowed for its formatting (vsnprintf), but not its files: the
# calls that open, read, write or close a FILE, and rename. (remove is not
# listed: std::remove of <algorithm> has the same name.) <cstdlib> stays
# allowed for its numbers, but not its calls into the system.
foreach(_folder common lists config message walk run)
  set(TALLYRUN_FORBIDDEN_HEADERS_${_folder}
      "fcntl\\.h" "dirent\\.h" "unistd\\.h" "sys/.*" "fstream" "filesystem"
      "experimental/filesystem" "spawn\\.h")
  set(TALLYRUN_FORBIDDEN_CALLS_${_folder} fopen open opendir stat
      freopen fdopen tmpfile popen fread fwrite fclose fseek rename
      system getenv secure_getenv setenv unsetenv putenv clearenv)
  set(TALLYRUN_FORBIDDEN_NAMES_${_folder} "(basic_)?[io]?fstream" "(basic_)?filebuf" filesystem environ)
endforeach()
