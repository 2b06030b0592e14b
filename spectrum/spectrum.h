#pragma once
// The spectra of contspec: the scratch file read back into spectra and spectrum files.

namespace suite {

// contspec: the scratch file read back into ausg.spt, once for each neutron group (one, or two
// with a low-energy group), then the group averages and the spectrum file. Writes idbl (0 for
// CM angles) and ausg.icm (0 where a low-energy group was found).
void whispc(int& idbl, const int& iinv);

// The end of a contspec run after the energy dialogue: spectra from the scratch file where there is
// one angle (with or without its low-energy group), the average neutron energy, the line naming
// the cross-section table, and the end of the run; writes idbl, old.esum.
[[noreturn]] void whiend(const int& iinv, int& idbl);

}  // namespace suite
