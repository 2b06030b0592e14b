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
// Upward recurrence n P_n = (2n - 1) x P_(n-1) - (n - 1) P_(n-2), with its factors as numbers
// of the order: the same operations, so the same sums to the last bit.
// Dividing by a power of two n is multiplying by 1/n, exactly: both round the same number.
struct Factors {
  double odd, prev, n;  // 2n - 1, n - 1, n
  double inv;           // 1/n where n is a power of two, else 0
};
constexpr auto kFactors = [] {
  std::array<Factors, 20> f{};  // orders up to the 20 values of a row
  for (int n = 2; n < 20; ++n)
    f[static_cast<std::size_t>(n)] = {2.0 * n - 1.0, n - 1.0, static_cast<double>(n),
                                      (n & (n - 1)) == 0 ? 1.0 / n : 0.0};
  return f;
}();

// The terms a_0 .. a_(nterm-1) of row irow, which lie side by side: checked at both ends once.
const double* series_terms(int irow, int icol, int nterm) {
  int_.legtab(irow, icol + nterm);
  return &int_.legtab(irow, icol + 1);
}

// The series of a (nterm terms) at cos theta = x[j], added to dsig[j], for many cosines side by
// side, four in each vector of doubles (one AVX register, or two SSE2 ones): each lane takes
// exactly the operations of one series. The orders are the outer loop, so that the recurrences
// of several vectors, each waiting on its own division, overlap.
using Lanes = double __attribute__((vector_size(32)));

[[gnu::always_inline]] inline void series_lanes(const double* a, int nterm, const double* x,
                                                int n, double* dsig) {
  constexpr int kLanes = 4, kVectors = 8;
  for (int k0 = 0; k0 < n; k0 += kLanes * kVectors) {
    const int v = std::min(kVectors, (n - k0 + kLanes - 1) / kLanes);
    Lanes xs[kVectors], s[kVectors], p_prev[kVectors], p[kVectors];  // P_(n-2), P_(n-1)
    for (int i = 0; i < v; ++i) {
      xs[i] = Lanes{};
      s[i] = Lanes{};
      for (int j = 0, k = k0 + kLanes * i; j < kLanes && k + j < n; ++j) {
        xs[i][j] = x[k + j];
        s[i][j] = dsig[k + j];
      }
      s[i] += a[0] * 1.0;
      if (nterm > 1) s[i] += a[1] * xs[i];
      p_prev[i] = Lanes{} + 1.0;
      p[i] = xs[i];
    }
    for (int l = 2; l < nterm; ++l) {
      const Factors& f = kFactors[static_cast<std::size_t>(l)];
      for (int i = 0; i < v; ++i) {
        Lanes pn = f.odd * xs[i] * p[i] - f.prev * p_prev[i];
        if (f.inv != 0)
          pn *= f.inv;
        else
          pn /= f.n;
        p_prev[i] = p[i];
        p[i] = pn;
        s[i] += a[l] * pn;
      }
    }
    for (int i = 0; i < v; ++i)
      for (int j = 0, k = k0 + kLanes * i; j < kLanes && k + j < n; ++j) dsig[k + j] = s[i][j];
  }
}

[[gnu::target_clones("avx2", "default")]] void series_cosines(const double* a, int nterm,
                                                               const double* x, int n,
                                                               double* dsig) {
  series_lanes(a, nterm, x, n, dsig);
}
}  // namespace

void coef(const int& irow, const int& icol, const double& ang, const double& degrad, double& dsig,
          const int& nterm_in) {
  if (nterm_in <= 0) return;
  const double x = std::cos(ang * degrad);
  series_cosines(series_terms(irow, icol, nterm_in), nterm_in, &x, 1, &dsig);
}

void coef_cosines(const int& irow, const int& icol, const double* x, int n, double* dsig,
                  const int& nterm) {
  if (nterm <= 0) return;
  series_cosines(series_terms(irow, icol, nterm), nterm, x, n, dsig);
}

}  // namespace suite
