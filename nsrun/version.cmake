# Writes nsrun_version.h at every build: the project's version and the state of the source
# tree's git checkout (commit, and whether tracked files differ from it). Run with
# cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P version.cmake
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
  OUTPUT_VARIABLE rev RESULT_VARIABLE rev_status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(rev_status EQUAL 0)
  execute_process(COMMAND git -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changes ERROR_QUIET)
  set(state "git ${rev}")
  if(changes)
    string(APPEND state ", modified")
  endif()
else()
  set(state "not a git checkout")
endif()
set(text "#pragma once\n// Written by version.cmake at build time.\n#define NSRUN_VERSION \"${VERSION} (${state})\"\n")
file(WRITE "${OUTPUT}.new" "${text}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
