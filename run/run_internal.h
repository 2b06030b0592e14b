#pragma once
// Run control procedures used only inside the run-control subsystem.

// MeV: reactions with a larger |Q| are not offered; the main loop sends them back to the choice.
constexpr double kQLimit = 40;

// contspec's end of run after the energy dialogue: spectrum post-processing when the angle set
// allows it, the AVERAGE line, the COMMENT line, normal end.
[[noreturn]] void whiend(const int& iinv, int& idbl);
