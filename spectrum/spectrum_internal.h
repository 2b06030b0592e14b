#pragma once
// The steps of whispc, called from nowhere else.
//
// ausg.spt(field, row), one row per for001.dat record: fields 3, 4, 5, 7, 8, 9, 10 are the
// record as read (angle, neutron energy, yield, beam energy, 0-degree energy spacing, neutrons
// made in the step per pC, integrated cross section); 5 is then corrected for the beam lost and
// turned into a value per MeV; 6 is the neutron-energy width the row covers; 1 and 2 hold energy
// and value sorted by energy, ready for the .spc file.

#include <string>

namespace suite {

// Rows ausg.spt holds.
constexpr int kSptRows = 1000;

// One reading pass over the scratch file (opened by whispc) into rows ioff + 1.. of ausg.spt;
// writes angsp, jmax, istat (1 end of data, 2 angle mismatch), iread1, npass, saved.whispc.
void pldtin(double& angsp, int& jmax, const int& istep, int& iread1, int& npass, const int& ioff,
            int& istat);

// Spectrum values of the rows just read and the copy into fields 1, 2 in rising energy; writes
// ausg.spt fields 1, 2, 5 of rows ioff + 1..jmax, ioff (+1), istat (2: equal energies).
void pldtmd(const int& jmax, const int& npass, int& ioff, int& istat);

// Averages of the spectrum (fields 1, 2 of rows 1..jmax, in two halves where the slow branch is
// there); writes idbl (0 for CM angles), ehi, yhi, yall, eall and, with both branches, elo, ylo.
void spcavg(int& idbl, const int& jmax, double& elo, double& ylo, double& ehi, double& yhi,
            double& yall, double& eall);

// The spectrum file "<4 chars of the Legendre table name><2 digits of the beam energy>.spc":
// rows 1..jmax of ausg.spt fields 1, 2, the title and the averages of each branch.
void pltout(const double& angsp, const double& eprj, const int& jmax, const double& elo,
            const double& ylo, const double& ehi, const double& yhi, const int& iinv,
            const double& yall, const double& eall);

// The spectrum-file name for a Legendre table name and beam energy (MeV).
std::string spectrum_file_name(const std::string& legfile, double eprj);

}  // namespace suite
