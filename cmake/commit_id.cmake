# cmake -DSOURCE=DIR -DOUT=FOLDER -P commit_id.cmake
# The commit the tree is built from, read at every build: OUT/commit.h for
# the version resources and OUT/COMMIT for the zips. A file is rewritten only
# when its text changes, so a new commit relinks and an unchanged one does not.
cmake_minimum_required(VERSION 3.25)
find_package(Git QUIET)
set(commit "")
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} rev-parse --verify HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT commit MATCHES "^[0-9a-f]+$")
    set(commit "")
  endif()
endif()
if(commit STREQUAL "")
  set(text "unknown (not built from a git checkout)")
else()
  # Tracked files changed since the commit: the build is not that commit.
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} status --porcelain
                          --untracked-files=no
                  OUTPUT_VARIABLE changes ERROR_QUIET)
  set(text "${commit}")
  if(NOT changes STREQUAL "")
    string(APPEND text " with local changes")
  endif()
endif()

function(write_if_changed file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()
write_if_changed(${OUT}/commit.h "#define MDS_COMMIT_TEXT \"commit ${text}\"\n")
write_if_changed(${OUT}/COMMIT "commit ${text}\n")
