#pragma once
// contspec's spectra: procedures used only inside the spectrum code (whispc drives them).
//
// Spectrum work table ausg.spt(field, row): 1 sorted neutron energy, 2 spectrum value,
// 3 angle, 4 neutron energy, 5 yield (attenuated, then spectrum value), 6 energy width,
// 7 projectile energy, 8 neutron-energy spacing at 0 deg, 9 neutrons produced in the step per pC,
// 10 integrated cross section.

#include <string>

// Rows the spectrum work table holds.
constexpr int kSptRows = 1000;

// One reading pass over the scratch file (unit opened by whispc).
void pldtin(double& angsp, int& jmax, int& istep, int& iread1, int& npass, int& ioff, int& istat);

// Spectrum values of the rows just read and the copy into fields 1, 2 in rising energy.
void pldtmd(int& jmax, int& npass, int& ioff, int& istat);

// Group averages of the spectrum (fields 1, 2).
void spcavg(int& idbl, int& jmax, double& elo, double& ylo, double& ehi, double& yhi,
            double& yall, double& eall);

// The spectrum file "<4 chars of the Legendre table name><2 digits of the beam energy>.spc".
void pltout(double& angsp, double& eprj, int& jmax, double& elo, double& ylo, double& ehi,
            double& yhi, const int& iinv, double& yall, double& eall);

// The spectrum-file name for a Legendre table name and beam energy (MeV).
std::string spectrum_file_name(const std::string& legfile, double eprj);
