#pragma once
// Fixtures shared by the converter tests.

#include <string>

#include "tests/masses.h"

namespace suite {

// A mass table in the layout of mkmass with the four nuclides of T(p,n)3He (tests/masses.h;
// spins 1/2): threshold 1.0189781 MeV.
inline const std::string tpn_masses = "2020 test masses\n" + mass::line(0, 1, 0.5, mass::n) +
                                      mass::line(1, 1, 0.5, mass::p) + mass::line(1, 3, 0.5, mass::t) +
                                      mass::line(2, 3, 0.5, mass::he3);

}  // namespace suite
