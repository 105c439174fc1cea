# Makes the Windows installer and zip from a build (cmake -P, with BUILD,
# SOURCE, VERSION and APP_ID). The same commit gives the same bytes: every
# file is stamped with SOURCE_DATE_EPOCH where it is set, else with the
# time of the last commit.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${SOURCE}" log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  else()
    message(WARNING "not a git checkout and no SOURCE_DATE_EPOCH: the packages carry the time they were made")
    string(TIMESTAMP now "%s")
    set(ENV{SOURCE_DATE_EPOCH} ${now})
  endif()
endif()
set(epoch $ENV{SOURCE_DATE_EPOCH})

set(stage ${BUILD}/windows-stage/Hangman)
file(REMOVE_RECURSE ${BUILD}/windows-stage)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage}
                        --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB staged RELATIVE ${BUILD}/windows-stage ${stage}/*)
list(SORT staged)

set(zip ${BUILD}/hangman-${VERSION}.zip)
execute_process(COMMAND /usr/bin/python3 ${SOURCE}/tools/make_zip.py ${zip}
                        ${epoch} ${BUILD}/windows-stage ${staged}
                COMMAND_ERROR_IS_FATAL ANY)

# The uninstaller removes the files the installer put there, by name.
set(deletes "")
foreach(file ${staged})
  string(REGEX REPLACE "^Hangman/" "" name ${file})
  string(APPEND deletes "Delete \"$INSTDIR\\${name}\"\n")
endforeach()
file(WRITE ${BUILD}/windows-stage/uninstall-files.nsh "${deletes}")

set(installer ${BUILD}/hangman-${VERSION}-setup.exe)
execute_process(COMMAND makensis -V2 -INPUTCHARSET UTF8
                        -DVERSION=${VERSION} -DAPP_ID=${APP_ID}
                        -DSTAGE=${stage} -DOUT=${installer}
                        -DICON=${BUILD}/hangman.ico
                        ${SOURCE}/data/windows/hangman.nsi
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${installer}")
message(STATUS "Made ${zip}")
