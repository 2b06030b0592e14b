#pragma once
// The program identity for one scope of a test: the given program on entry, the one before
// back on exit. Fixtures hold one as a member; a test that runs as another program, or as
// each of several in turn, opens one where it starts doing so.
#include "common/program.h"

class ProgramScope {
 public:
  explicit ProgramScope(Program p) : saved_(program) { program = p; }
  ~ProgramScope() { program = saved_; }
  ProgramScope(const ProgramScope&) = delete;
  ProgramScope& operator=(const ProgramScope&) = delete;

 private:
  Program saved_;
};
