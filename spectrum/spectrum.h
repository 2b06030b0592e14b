#pragma once
// contspec's spectra: the scratch file read back into spectra and spectrum files.

namespace suite {

// contspec: the scratch file read back (one pass per neutron group) into ausg.spt, then the group
// averages and the spectrum file; writes idbl (spcavg), ausg.icm (0 with a low-energy group).
void whispc(int& idbl, const int& iinv);

// contspec's end of run after the energy dialogue: spectra from the scratch file when the angle
// set allows them, the average neutron energy, the data-base comment and the normal end; writes
// idbl, old.esum.
[[noreturn]] void whiend(const int& iinv, int& idbl);

}  // namespace suite
