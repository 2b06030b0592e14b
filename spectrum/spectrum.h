#pragma once
// contspec's spectra: the scratch file read back into spectra and spectrum files.

void whispc(int& idbl, const int& iinv);

// contspec's end of run after the energy dialogue: spectra from the scratch file when the angle
// set allows them, the AVERAGE line, the COMMENT line, normal end.
[[noreturn]] void whiend(const int& iinv, int& idbl);
