#pragma once
// Neutron spectra from a thick-target run of contspec, built from what it wrote to for001.dat.

namespace suite {

// Reads for001.dat into ausg.spt in one pass per kinematic branch (the forward neutrons, and the
// slow backward-branch neutrons where the records alternate between the two), averages each
// branch and writes the .spc file. Writes idbl (0 for CM angles) and ausg.icm (0 where the slow
// branch is in the file).
void whispc(int& idbl, const int& iinv);

// Finishes contspec once its energies are done: spectra where a single angle was asked for
// (alone or with its slow branch), then the mean neutron energy and the COMMENT line with the
// Legendre table's name, and the run ends. Writes idbl, old.esum.
[[noreturn]] void whiend(const int& iinv, int& idbl);

}  // namespace suite
