# Runs the compiler on layout_literal.cpp. MODE=mistyped: the build must fail, and name the
# reason for each mistyped call; MODE=control: the same file with good layouts builds.
# cmake -DCOMPILER=<c++> -DSOURCE_DIR=<top of the tree> -DMODE=mistyped|control -P layout_literal.cmake
set(source ${SOURCE_DIR}/tests/compile/layout_literal.cpp)
set(args -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${SOURCE_DIR} ${source})
if(MODE STREQUAL "mistyped")
  list(PREPEND args -DMISTYPED)
endif()
execute_process(COMMAND ${COMPILER} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(MODE STREQUAL "control")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the good layouts do not build:\n${out}")
  endif()
  return()
endif()
if(rc EQUAL 0)
  message(FATAL_ERROR "the mistyped layouts built")
endif()
foreach(reason "field without decimals" "unknown edit descriptor" "unbalanced parentheses"
               "unterminated text" "must be enclosed in parentheses" "field without a width"
               "I field needs an integer item" "text item for a numeric field")
  string(FIND "${out}" "${reason}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no compile error for \"${reason}\":\n${out}")
  endif()
endforeach()
# One error per mistyped call, each the parser or the item check stopping at its fault (g++
# names the call as the error, clang++ in a note on it).
string(REGEX MATCHALL
       "error: call to non-[^\n]*layout::layout_fault|note: non-constexpr function 'layout_fault'"
       faults "${out}")
list(LENGTH faults n)
if(NOT n EQUAL 8)
  message(FATAL_ERROR "${n} layout faults, 8 expected:\n${out}")
endif()
