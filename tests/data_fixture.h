#pragma once
// Fixtures shared by the converter tests.

// A mass table in the layout of mkmass with the four nuclides of T(p,n)3He (AME2020 nuclear rest
// energies, MeV, as in the shipped mass.tab; spins 1/2): threshold 1.0189781 MeV.
inline const char* const tpn_masses =
    "2020 test masses\n"
    "  0  1 0.5   939.5654205\n"
    "  1  1 0.5   938.2720745\n"
    "  1  3 0.5  2808.9211192\n"
    "  2  3 0.5  2808.3915282\n";
