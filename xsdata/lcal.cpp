// Differential cross sections from the Legendre coefficients: the one entry point of the
// cross-section data (lcal) and the Legendre series itself (coef).
//
// sigma(theta) = sum_l a_l P_l(cos theta), l = 0..17, in mb/sr; integrated over the sphere
// only a0 survives: sigma = 4 pi a0 (mb).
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
  if (dsig > 0) return;
  if (en > 0 && saved.lcal.ifail == 1) failure_message(dsig, en);
  sigtot = 0;
  dsig = 0;
}

void coef(const int& irow, const int& icol, const double& ang, const double& degrad, double& dsig,
          const int& nterm_in) {
  if (nterm_in <= 0) return;
  // The terms a_0 .. a_(nterm-1) lie side by side in the row: checked at both ends once.
  int_.legtab(irow, icol + nterm_in);
  const double* a = &int_.legtab(irow, icol + 1);
  const double x = std::cos(ang * degrad);
  // Upward recurrence n P_n = (2n - 1) x P_(n-1) - (n - 1) P_(n-2), with its factors as numbers
  // of the order: the same operations, so the same sums to the last bit.
  // Dividing by a power of two n is multiplying by 1/n, exactly: both round the same number.
  struct Factors {
    double odd, prev, n;  // 2n - 1, n - 1, n
    double inv;           // 1/n where n is a power of two, else 0
  };
  static constexpr auto factors = [] {
    std::array<Factors, 20> f{};  // orders up to the 20 values of a row
    for (int n = 2; n < 20; ++n)
      f[static_cast<std::size_t>(n)] = {2.0 * n - 1.0, n - 1.0, static_cast<double>(n),
                                        (n & (n - 1)) == 0 ? 1.0 / n : 0.0};
    return f;
  }();
  dsig += a[0] * 1.0;
  if (nterm_in == 1) return;
  dsig += a[1] * x;
  double p_prev = 1.0;  // P_(n-2)
  double p = x;         // P_(n-1)
  for (int n = 2; n < nterm_in; ++n) {
    const Factors& f = factors[static_cast<std::size_t>(n)];
    const double t = f.odd * x * p - f.prev * p_prev;
    const double pn = f.inv != 0 ? t * f.inv : t / f.n;
    p_prev = p;
    p = pn;
    dsig += a[n] * pn;
  }
}

}  // namespace suite
