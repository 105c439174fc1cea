# Cross-builds for 64-bit Windows with Debian's mingw-w64 (POSIX threads),
# against the toolkit's Windows port that tools/windows-toolkit built; its
# folder comes as HANGMAN_WINDOWS_TOOLKIT.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${host}-g++-posix)
set(CMAKE_RC_COMPILER ${host}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${host} ${HANGMAN_WINDOWS_TOOLKIT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(wxWidgets_CONFIG_EXECUTABLE ${HANGMAN_WINDOWS_TOOLKIT}/bin/wx-config)
set(ZLIB_ROOT ${HANGMAN_WINDOWS_TOOLKIT})
# The tests run the programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
set(CMAKE_STRIP ${host}-strip)
