#pragma once
// Files, keyboard and the ways a run ends.
//
// The listing file "for002.dat" and the scratch results file "for001.dat" are process-wide
// streams. Every way out of a program goes through stop_run(), end_run() or io_error(), which
// flush the screen and close both files first.
#include <fstream>
#include <iosfwd>
#include <string>

#include "common/saved.h"  // listing, scratch

namespace suite {

// Create or replace file name for writing into f; an unwritable file ends the run (io_error).
void open_output(std::ofstream& f, const std::string& name);
// Open data file name for reading into f; a missing or unreadable file ends the run (io_error).
void open_input(std::ifstream& f, const std::string& name);
// Open file name for reading into f; false (and nothing printed) when it cannot be opened.
bool try_open_input(std::ifstream& f, const std::string& name);

// The next line of in into line, without its line end or a trailing CR (CRLF files); false at
// the end of the file.
bool read_record(std::istream& in, std::string& line);

// Text without trailing blanks (file names read from fixed-width fields).
std::string trim_right(const std::string& s);

// Close (flush) the listing and scratch files if open.
void close_files();

// Leaves the process with exit status `status`, once the files are closed: the last step of
// every end below (common/leave.cpp; the fuzz targets, which go on with their next input, have
// their own).
[[noreturn]] void leave_run(int status);

// The run ends with a fixed text: the text as a screen line, files closed, non-zero exit.
[[noreturn]] void stop_run(const std::string& text);
// A normal end: files closed, exit status 0.
[[noreturn]] void end_run();
// An input/output error no procedure handles: names the file and what was wrong, non-zero exit.
[[noreturn]] void io_error(const std::string& file, const std::string& what);

// One line typed at the keyboard (screen flushed first, line end and a trailing CR removed).
// At end of input the run ends in order with a clear message and a non-zero exit; this never
// returns without a line.
std::string keyboard_line();

// A pause: the text as a screen line, then wait for the Enter key.
void pause_run(const std::string& text);

}  // namespace suite
