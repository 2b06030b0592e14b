#pragma once
// Legendre coefficient tables, interpolation in energy, differential cross sections.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

struct LegtabCache;  // common/caches.h

namespace suite {

// The Legendre table file `name` checked as a whole when the reaction is chosen; a table that
// fails ends the run through io_error() with the line and what is wrong. Writes caches.legtab
// (the records, and the values it read).
void legchk(const std::string& name);

// The records of Legendre table file name as held in caches.legtab, with the values of those
// already read: read again unless the copy held is of the same, unchanged file.
LegtabCache& table_records(const std::string& name);
// The ten 8-column numbers of record k (from 0) of a table so held, in t.values[k], read from
// its text once; false where the record is not ten numbers, with the reason in why if given.
bool record_values(LegtabCache& t, std::size_t k, std::string* why = nullptr);

// Loads the rows around en from the table char_.legfile into int_.legtab (coefficients made
// absolute); writes npts, idleg (1 below, 2 above the table, else as it was), ausg.legout.
void readtb(int& npts, const double& en, int& idleg);

// A Legendre table held in memory: the header values and per row E, sigma0, c0..c17 as the
// file holds them. readtb_rows loads the window for en from it exactly as readtb does from the
// file (the converter replays the programs' interpolation with it).
struct LegRows {
  double etmin = 0, etmax = 0, evlo = 0, evhi = 0;
  std::vector<std::array<double, 20>> rows;
};
// readtb from a table in memory; writes npts, idleg, int_.legtab and ausg.legout as readtb does.
void readtb_rows(const LegRows& table, int& npts, const double& en, int& idleg);
// The first and last energy of the table char_.legfile (header fields 1 and 2), on the energy
// scale of the dialogue: divided by blank.amass(2)/blank.amass(1) when iinv is 1.
void table_range(double& etmin, double& etmax, const int& iinv);
// Tabulated series: start e and end etop (from 0-degree neutron energies through neueng when e
// <= 0) held to the table's range; writes e, etop and, when it converts, iover and dekev (0).
void tabdat(double& e, const double& step, double& etop, const int& iinv, int& iover,
            double& dekev, double& yfac, int& kstep);
// The tabulated energy at or above e; writes e, step (to the tabulated energy after it; 0 at the
// end of the table or beyond etop) and nstep (1).
void tabsca(const double& etop, double& e, double& step, int& nstep, const int& iinv);

// The npts loaded rows splined to energy en into row 1 of int_.legtab; writes int_.legtab(1, *),
// saved.legint.ex and, through legerr, ifail and masse.nstep.
void legint(const double& en, const int& npts, const int& idleg, int& ifail);

// mode 0: enters the table at en (int_.legtab, ausg.legout, saved.lcal), writes sigtot = 4 pi a0;
// else adds the cross section at angle ang (deg) to dsig. dsig, sigtot 0 on failure or dsig <= 0.
void lcal(const double& ang, const double& en, double& dsig, const int& mode, const int& iprint,
          double& sigtot);
// The two steps of lcal at an angle, for many angles: the series at the angles of cosines
// x[0..n) (each the cosine lcal takes of its angle: cos(ang * blank.degrad)) added to dsig[0..n)
// side by side, then the check of each sum in the order of the angles (writes dsig, and sigtot 0
// with the failure message where dsig <= 0, as lcal).
void lcal_series(const double* x, int n, double* dsig);
void lcal_check(const double& en, double& dsig, double& sigtot);
// Adds the Legendre series of row irow of int_.legtab (a_0 in column icol + 1, nterm terms) at
// angle ang (ang * degrad in rad) to dsig; writes dsig.
void coef(const int& irow, const int& icol, const double& ang, const double& degrad, double& dsig,
          const int& nterm);
// The same at the n angles of cosines x[0..n) (x[k] = cos(ang * degrad) for coef's ang), each
// added to dsig[k]: the same sums, computed side by side.
void coef_cosines(const int& irow, const int& icol, const double* x, int n, double* dsig,
                  const int& nterm);

}  // namespace suite
