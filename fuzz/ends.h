#pragma once
// The fuzz targets' end of a run: stop_run, end_run, io_error and the end of keyboard input
// write what they always write and close the files; leave_run then throws RunEnded instead of
// leaving the process, and each target catches it and goes on with its next input.
#include <functional>
#include <initializer_list>
#include <streambuf>

namespace suite::fuzz {

struct RunEnded {
  int status;  // the exit status the program would have ended with
};

// f() run as one run of a program: its end, if it ends, is caught; the state is reset before.
void one_run(const std::function<void()>& f);

// The directory every run works in, made once (a fresh temporary directory), with copies of
// the given files from the source tree's data/ folder; the current directory from then on.
void work_directory(std::initializer_list<const char*> data_files);

// A stream buffer that takes every character and keeps none (for the screen).
std::streambuf* discard();

}  // namespace suite::fuzz
