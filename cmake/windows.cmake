# The game for Windows: one program that needs no DLL Windows does not
# ship, its resources, and the two ways Windows players get a game: an
# installer, and a zip that runs from any folder.

# The C++ and threads runtimes go into the program, and the same sources
# give the same bytes: no time stamp in the program's header.
target_link_options(hangman PRIVATE -static -Wl,--no-insert-timestamp)
set_target_properties(hangman PROPERTIES WIN32_EXECUTABLE ON)

# The version names the platform, as the Debian packages name their
# release.
set(HANGMAN_PACKAGE_VERSION ${PROJECT_VERSION}+win64)

set(HANGMAN_ICO ${CMAKE_CURRENT_BINARY_DIR}/hangman.ico)
file(GLOB icon_files ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/hangman-*.png)
list(SORT icon_files)
add_custom_command(OUTPUT ${HANGMAN_ICO}
                   COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tools/make_ico.py
                           ${HANGMAN_ICO} ${icon_files}
                   DEPENDS ${icon_files} tools/make_ico.py)
# A target of its own makes the icon before any program that carries it:
# the test program's resources in another folder named the file alone, and
# a parallel build could reach them before the icon was made.
add_custom_target(hangman_icon DEPENDS ${HANGMAN_ICO})
add_dependencies(hangman hangman_icon)
configure_file(data/windows/hangman.rc.in hangman.rc @ONLY)
target_sources(hangman PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/hangman.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/hangman.rc PROPERTIES
                            OBJECT_DEPENDS ${HANGMAN_ICO})

# Installed, the program and its pictures stand in one folder, which the
# Start-menu entry starts it in.
install(TARGETS hangman RUNTIME DESTINATION .)
install(FILES ${stage_names} DESTINATION .)
install(FILES LICENSE DESTINATION . RENAME license.txt)

add_custom_target(windows-packages
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
          -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}
          -DVERSION=${HANGMAN_PACKAGE_VERSION}
          -DAPP_ID=${APP_ID}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows-packages.cmake
  DEPENDS hangman
  COMMENT "Making the installer and the zip")

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests/windows)
  # The bench's yardstick: the smallest program of the same toolkit port,
  # built as the game is.
  add_executable(minimal_frame bench/minimal_frame.cpp data/windows/minimal.rc)
  target_link_libraries(minimal_frame PRIVATE wx)
  target_link_options(minimal_frame PRIVATE -static -Wl,--no-insert-timestamp)
  set_target_properties(minimal_frame PROPERTIES WIN32_EXECUTABLE ON)
  # And the game's window written directly against Win32, with the same
  # manifest, icon, layout and picture decoder (the toolkit's libpng): the
  # toolkit's cost is what the game takes beyond it. Of the toolkit it
  # takes the headers of its sizes and points alone.
  find_package(PNG REQUIRED)
  configure_file(data/windows/win32_window.rc.in win32_window.rc @ONLY)
  add_executable(win32_window bench/win32_window.cpp window/layout.cpp
                              ${CMAKE_CURRENT_BINARY_DIR}/win32_window.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/win32_window.rc
                              PROPERTIES OBJECT_DEPENDS ${HANGMAN_ICO})
  add_dependencies(win32_window hangman_icon)
  target_include_directories(win32_window SYSTEM PRIVATE
                             ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(win32_window PRIVATE ${wxWidgets_DEFINITIONS})
  target_link_libraries(win32_window PRIVATE rules PNG::PNG ZLIB::ZLIB msimg32)
  target_link_options(win32_window PRIVATE -static -municode
                      -Wl,--no-insert-timestamp)
  set_target_properties(win32_window PROPERTIES WIN32_EXECUTABLE ON)
endif()
