#pragma once
// Legendre coefficient tables, interpolation in energy, differential cross sections.
#include <array>
#include <string>
#include <vector>

// The table file `name` checked as a whole when the reaction is chosen: header fields are
// numbers, etmin and etmax are the energies of the first and last row, the validity limits are
// 0 or inside [etmin, etmax], every row is two records of ten numbers, row energies rise
// strictly, and only blank lines follow the last row. A table that fails ends the run through
// io_error() with the line and what is wrong.
void legchk(const std::string& name);

void readtb(int& npts, const double& en, int& idleg);

// A Legendre table held in memory: the header values and per row E, sigma0, c0..c17 as the
// file holds them. readtb_rows loads the window for en from it exactly as readtb does from the
// file (the converter replays the programs' interpolation with it).
struct LegRows {
  double etmin = 0, etmax = 0, evlo = 0, evhi = 0;
  std::vector<std::array<double, 20>> rows;
};
void readtb_rows(const LegRows& table, int& npts, const double& en, int& idleg);
void tabdat(double& e, const double& step, double& etop, const int& iinv, int& iover,
            double& dekev, double& yfac, int& kstep);
void tabsca(const double& etop, double& e, double& step, int& nstep, const int& iinv);

void legint(const double& en, const int& npts, const int& idleg, int& ifail);

void lcal(const double& ang, const double& en, double& dsig, const int& mode, const int& iprint,
          double& sigtot);
void coef(const int& irow, const int& icol, const double& ang, const double& degrad, double& dsig,
          const int& nterm);
