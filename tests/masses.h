#pragma once
// Rest energies of the nuclei the tests use, MeV: the values of the shipped data/mass.tab, made
// by mkmass from the AME2020 atomic masses (Huang, Wang et al., Chin. Phys. C 45, 030002/030003,
// 2021) as atomic mass [u] x 931.49410242 - Z x 0.51099895 MeV. Every test that needs a rest
// energy takes it from here; a fixture mass table is written from these values.
#include <string>

#include "common/fmt.h"

namespace suite {

namespace mass {

constexpr double n = 939.5654205;      // 0  1
constexpr double p = 938.2720745;      // 1  1
constexpr double d = 1875.6129288;     // 1  2
constexpr double t = 2808.9211192;     // 1  3
constexpr double he3 = 2808.3915282;   // 2  3
constexpr double he4 = 3727.3793276;   // 2  4
constexpr double li7 = 6533.8328247;   // 3  7
constexpr double be7 = 6534.1837184;   // 4  7
constexpr double be10 = 9325.5045142;  // 4 10
constexpr double b10 = 9324.4366401;   // 5 10

// One nuclide line of a mass table in the layout of mkmass (Z, A, spin, rest energy), with its
// line end.
inline std::string line(int z, int a, double spin, double rest) {
  return fstr("(2I3,F4.1,F14.7)", z, a, spin, rest);
}

}  // namespace mass

}  // namespace suite
