#pragma once
// Which of the four programs this process is. Each main sets it once, before anything else;
// procedures with per-program variants switch on it.
enum class Program { contspec, recipx, monoprod, monoprev };

extern Program program;  // set by main(); monoprod until then

inline bool is_program(Program p) { return program == p; }
