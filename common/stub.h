#pragma once
// Stand-in for a procedure that is not built yet: stops loudly if reached.
#include <cstdio>
#include <cstdlib>
[[noreturn]] inline void not_built(const char* name) {
  std::fflush(stdout);
  std::fprintf(stderr, "procedure %s is not built yet\n", name);
  std::abort();
}
