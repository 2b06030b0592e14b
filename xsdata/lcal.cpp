// Differential cross sections from the Legendre coefficients: the one entry point of the
// cross-section data (lcal) and the Legendre series itself (coef).
//
// sigma(theta) = sum_l a_l P_l(cos theta), l = 0..17, in mb/sr; integrated over the sphere
// only a0 survives: sigma = 4 pi a0 (mb).
#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

#include "common/fmt.h"
#include "common/records.h"
#include "common/saved.h"
#include "xsdata/xsdata.h"

namespace suite {

namespace {

void failure_message(const double& dsig, const double& en) {
  write_record(std::cout,
               "(' SPLINE interpolation failed!!'/' 0 deg cross section of ',F12.5,"
               "' at projectile energy ',F7.3,' MeV set to zero')",
               dsig, en);
}

}  // namespace

void lcal(const double& ang, const double& en, double& dsig, const int& mode, const int& iprint,
          double& sigtot) {
  if (mode == 0) {
    saved.lcal.idleg = 0;
    saved.lcal.ifail = 0;
    if (iprint == 1) write_record(std::cout, "(' Looks for ',F10.5,' MeV in LEGENDRE table')", en);
    readtb(saved.lcal.npts, en, saved.lcal.idleg);
    legint(en, saved.lcal.npts, saved.lcal.idleg, saved.lcal.ifail);
    if (saved.lcal.ifail == 1) {
      failure_message(dsig, en);
      sigtot = 0;
      dsig = 0;
      return;
    }
    sigtot = int_.legtab(1, 3) * 180.0 * 4.0 * blank.degrad;
    if (sigtot < 0) sigtot = 0;
    // The highest-energy loaded row decides how many orders the series has.
    saved.lcal.nterm = 1;
    for (int j = 20; j >= 3; --j) {
      if (std::fabs(int_.legtab(saved.lcal.npts, j)) > 0) {
        saved.lcal.nterm = j - 2;
        break;
      }
    }
    return;
  }

  coef(1, 2, ang, blank.degrad, dsig, saved.lcal.nterm);
  lcal_check(en, dsig, sigtot);
}

void lcal_series(const double* x, int n, double* dsig) {
  coef_cosines(1, 2, x, n, dsig, saved.lcal.nterm);
}

void lcal_check(const double& en, double& dsig, double& sigtot) {
  if (dsig > 0) return;
  if (en > 0 && saved.lcal.ifail == 1) failure_message(dsig, en);
  sigtot = 0;
  dsig = 0;
}

namespace {
// The terms a_0 .. a_(nterm-1) of row irow, which lie side by side: checked at both ends once.
const double* series_terms(int irow, int icol, int nterm) {
  int_.legtab(irow, icol + nterm);
  return &int_.legtab(irow, icol + 1);
}

// The series of a (nterm terms) at the cosines x[0..n), added to dsig[0..n): the Legendre
// polynomials by the upward recurrence l P_l = (2l - 1) x P_(l-1) - (l - 1) P_(l-2).
void series(const double* a, int nterm, const double* x, int n, double* dsig) {
  for (int k = 0; k < n; ++k) {
    double s = dsig[k] + a[0];
    if (nterm > 1) s += a[1] * x[k];
    double p_prev = 1.0, p = x[k];  // P_(l-2), P_(l-1)
    for (int l = 2; l < nterm; ++l) {
      const double order = l;
      double pl = (2.0 * order - 1.0) * x[k] * p - (order - 1.0) * p_prev;
      pl /= order;
      p_prev = p;
      p = pl;
      s += a[l] * pl;
    }
    dsig[k] = s;
  }
}
}  // namespace

void coef(const int& irow, const int& icol, const double& ang, const double& degrad, double& dsig,
          const int& nterm_in) {
  if (nterm_in <= 0) return;
  const double x = std::cos(ang * degrad);
  series(series_terms(irow, icol, nterm_in), nterm_in, &x, 1, &dsig);
}

void coef_cosines(const int& irow, const int& icol, const double* x, int n, double* dsig,
                  const int& nterm) {
  if (nterm <= 0) return;
  series(series_terms(irow, icol, nterm), nterm, x, n, dsig);
}

}  // namespace suite
