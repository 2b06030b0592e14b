#pragma once
// The spectra of contspec: the steps whispc takes, used nowhere else.
//
// Spectrum work table ausg.spt(field, row): 1 sorted neutron energy, 2 spectrum value,
// 3 angle, 4 neutron energy, 5 yield (attenuated, then spectrum value), 6 energy width,
// 7 projectile energy, 8 neutron-energy spacing at 0 deg, 9 neutrons produced in the step per pC,
// 10 integrated cross section.

#include <string>

namespace suite {

// Rows the spectrum work table holds.
constexpr int kSptRows = 1000;

// One reading pass over the scratch file (opened by whispc) into rows ioff + 1.. of ausg.spt;
// writes angsp, jmax, istat (1 end of data, 2 angle mismatch), iread1, npass, saved.whispc.
void pldtin(double& angsp, int& jmax, const int& istep, int& iread1, int& npass, const int& ioff,
            int& istat);

// Spectrum values of the rows just read and the copy into fields 1, 2 in rising energy; writes
// ausg.spt fields 1, 2, 5 of rows ioff + 1..jmax, ioff (+1), istat (2: equal energies).
void pldtmd(const int& jmax, const int& npass, int& ioff, int& istat);

// Group averages of the spectrum (fields 1, 2 of rows 1..jmax, two halves with a low-energy
// group); writes idbl (0 for CM angles), ehi, yhi, yall, eall and, with two groups, elo, ylo.
void spcavg(int& idbl, const int& jmax, double& elo, double& ylo, double& ehi, double& yhi,
            double& yall, double& eall);

// The spectrum file "<4 chars of the Legendre table name><2 digits of the beam energy>.spc":
// rows 1..jmax of ausg.spt fields 1, 2, the title and the group averages.
void pltout(const double& angsp, const double& eprj, const int& jmax, const double& elo,
            const double& ylo, const double& ehi, const double& yhi, const int& iinv,
            const double& yall, const double& eall);

// The spectrum-file name for a Legendre table name and beam energy (MeV).
std::string spectrum_file_name(const std::string& legfile, double eprj);

}  // namespace suite
