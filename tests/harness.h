#pragma once
// Whole-program runs for tests: a built program in a fresh temporary working directory with
// the given fixture files and a scripted keyboard, bounded in time.
#include <map>
#include <string>
#include <vector>

namespace suite {

struct RunResult {
  std::string screen;                         // everything written to stdout
  std::string errors;                         // everything written to stderr
  int status = -1;                            // exit status; -1 when killed or not exited
  bool timed_out = false;                     // killed at the time bound
  std::map<std::string, std::string> files;   // every file in the directory afterwards
};

// name: monoprod, monoprev, recipx or contspec (or a tool) under build/bin.
// files: name -> contents, written into the directory before the run.
// keyboard: the whole standard input (closed at its end).
RunResult run_program(const std::string& name, const std::map<std::string, std::string>& files,
                      const std::string& keyboard, double seconds = 20.0);

// A data file of the project (path relative to the source tree), read whole.
std::string source_file(const std::string& relpath);

// Every shipped table of data/ as fixture files (name -> contents).
std::map<std::string, std::string> shipped_data();

// The screen text split into lines (without their line ends).
std::vector<std::string> lines_of(const std::string& text);

// The numbers of the lines of a text that begin with start, each read right after it.
std::vector<double> values_after(const std::string& text, const std::string& start);

// The screen lines after the mass-table line " Uses  2020 mass table" (none when it is missing).
std::vector<std::string> after_mass_line(const std::string& screen);

}  // namespace suite
