#pragma once
// How the converters stop on bad input: the file and line named, exit status 1.
#include <cstdlib>
#include <iostream>
#include <string>

namespace suite {

[[noreturn]] inline void fail_input(const char* tool, const std::string& file, int line, const std::string& what) {
  std::cerr << tool << ": " << file;
  if (line > 0) std::cerr << " line " << line;
  std::cerr << ": " << what << "\n";
  std::exit(1);
}

}  // namespace suite
