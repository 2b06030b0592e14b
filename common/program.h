#pragma once
// Which of the four programs this executable is. Fixed when it is linked: each programs/*.cpp
// defines it, and so does every other executable that links the procedures (the converters,
// the test executables); procedures with per-program variants switch on it.

namespace suite {

enum class Program { contspec, recipx, monoprod, monoprev };

extern const Program program;  // defined once per executable

inline bool is_program(Program p) { return program == p; }

}  // namespace suite
