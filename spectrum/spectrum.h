#pragma once
// contspec post-processing: scratch file back to spectra and spectrum files.

void whispc(int& idbl, const int& iinv);

// contspec's end of run after the energy dialogue: spectrum post-processing when the angle set
// allows it, the AVERAGE line, the COMMENT line, normal end.
[[noreturn]] void whiend(const int& iinv, int& idbl);
