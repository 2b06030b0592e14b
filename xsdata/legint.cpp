// Interpolation of the Legendre coefficient window in energy.
//
// Each column of the window (zero-degree cross section, absolute coefficients a0..a17) is
// interpolated by itself with a cubic spline through at most five rows around the energy, the
// end slopes taken from the rows next to the spline window. A coefficient whose normalised value
// is the same at the two rows around the energy is scaled with the interpolated zero-degree
// cross section instead; a coefficient that is zero up to the energy (and at the row after it)
// stays zero. Since every P_l(1) = 1, the interpolated coefficients must add up to the
// interpolated zero-degree cross section; legerr reports a miss of 0.1 % and more.
#include <array>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "common/array1.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "common/saved.h"
#include "xsdata/xsdata.h"
#include "xsdata/xsdata_internal.h"

namespace suite {

namespace {

constexpr double kFreeEnd = 1.0e30;  // end slope that leaves the spline end free

}  // namespace

void findnb(const double& en, const Arr1<double, 11>& exv, const int& npts, int& klo, int& khi,
            int& llo, int& lhi, int& mxsp, const int& idleg) {
  if (idleg == 0) {
    klo = 1;
    khi = npts;
    while (khi - klo > 1) {
      const int k = (khi + klo) / 2;
      if (exv(k) > en) {
        khi = k;
      } else {
        klo = k;
      }
    }
  } else if (idleg == 1) {
    klo = 1;
    khi = 2;
  } else {
    klo = npts - 1;
    khi = npts;
  }
  llo = klo - 2;
  if (llo < 1) llo = 1;
  lhi = llo + 4;
  if (lhi > npts) lhi = npts;
  mxsp = lhi - llo + 1;
  if (mxsp < 4) stop_run(" NOT enough data for SPLINE");
  klo = klo - llo + 1;
  khi = khi - llo + 1;
}

void spline(Span1<double> x, Span1<double> y, const int& n, const double& yp1, const double& ypn,
            Span1<double> y2) {
  // The window's few points on the stack; a longer spline on the heap.
  std::array<double, 8> small;
  std::vector<double> large;
  if (n > static_cast<int>(small.size())) large.resize(static_cast<std::size_t>(n));
  Span1<double> u{large.empty() ? small.data() : large.data(), n};
  if (yp1 > 0.99e30) {
    y2(1) = 0;
    u(1) = 0;
  } else {
    y2(1) = -0.5;
    u(1) = (3.0 / (x(2) - x(1))) * ((y(2) - y(1)) / (x(2) - x(1)) - yp1);
  }
  for (int i = 2; i <= n - 1; ++i) {
    const double sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
    const double p = sig * y2(i - 1) + 2.0;
    y2(i) = (sig - 1.0) / p;
    u(i) = (6.0 * ((y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1))) /
                (x(i + 1) - x(i - 1)) -
            sig * u(i - 1)) /
           p;
  }
  double qn = 0, un = 0;
  if (ypn <= 0.99e30) {
    qn = 0.5;
    un = (3.0 / (x(n) - x(n - 1))) * (ypn - (y(n) - y(n - 1)) / (x(n) - x(n - 1)));
  }
  y2(n) = (un - qn * u(n - 1)) / (qn * y2(n - 1) + 1.0);
  for (int k = n - 1; k >= 1; --k) y2(k) = y2(k) * y2(k + 1) + u(k);
}

double splint(const int& klo, const int& khi, const double& x, const int& n, Span1<double> xa,
              Span1<double> ya, Span1<double> y2a) {
  (void)n;
  const double h = xa(khi) - xa(klo);
  if (std::fabs(h) < 1e-10) {
    pause_run("BAD XA INPUT");
    // Two rows at the same energy: the interval has no length and no cubic. Take the mean of
    // the two rows, the value the table gives at that energy when the rows agree.
    return 0.5 * (ya(klo) + ya(khi));
  }
  const double a = (xa(khi) - x) / h;
  const double b = (x - xa(klo)) / h;
  // Beyond the interval (energies outside the table) the same cubic extrapolates.
  return a * ya(klo) + b * ya(khi) +
         ((a * a * a - a) * y2a(klo) + (b * b * b - b) * y2a(khi)) * (h * h) / 6.0;
}

void legerr(const double& en, const double& r0, const double& r180, int& ifail) {
  (void)r180;
  write_list(std::cout, " Interpolation ERROR: sum of coeff. deviates >=0.1%");
  write_record(std::cout, "(' Sum, energy, (INTERPOLATED) coefficients: ',F11.4)", r0);
  const double sig0 = int_.legtab(1, 2);
  std::vector<FItem> row{en, sig0};
  for (int l = 0; l <= 17; ++l) row.emplace_back(int_.legtab(1, l + 3) / sig0);
  write_records(std::cout, "(F8.4,F8.3,8F8.4/10F8.4)", row);

  if (std::fabs(r0 - 1.0) < 0.05) return;

  // Fatal for the energy series. The continuous-spectrum program goes on with the next
  // answer; the others ask whether to go on at all.
  write_list(std::cout, " >=5% interpolation ERROR in LEGENDRE coefficients!");
  ifail = 1;
  if (is_program(Program::contspec)) {
    masse.nstep = 0;
    return;
  }
  write_record(std::cout, "(' Yield and cross section values are meaningless!!')");
  write_list(std::cout, " Enter \"y\" to continue, other entries will stop CODE ");
  // One character (A1): an empty line reads as a blank. At end of input keyboard_line ends
  // the run in order; it is not taken as a "y".
  const std::string answer = keyboard_line();
  const char c = answer.empty() ? ' ' : answer[0];
  if (c == 'y' || c == 'Y') {
    masse.nstep = 0;
    return;
  }
  std::string rec = list_record({" STOP: bad cross section input for ", en, " MeV"});
  if (!rec.empty() && rec.back() == '\n') rec.pop_back();
  stop_run(rec);  // the record itself is the last line; no stop text follows it
}

void legint(const double& en, const int& npts, const int& idleg, int& ifail) {
  Arr1<double, 11>& ex = saved.legint.ex;
  for (int i = 1; i <= npts; ++i) ex(i) = int_.legtab(i, 1);

  int klo = 0, khi = 0, llo = 0, lhi = 0, mxsp = 0;
  findnb(en, ex, npts, klo, khi, llo, lhi, mxsp, idleg);

  Arr1<double, 5> xw, yw, y2w;
  double s0 = 0, s180 = 0;
  double q_hi = 0, q_lo = 0;
  // The equal-ratio shortcut divides by the zero-degree cross sections of rows klo and khi;
  // at a threshold row that cross section is 0 and the shortcut is not taken (the coefficients
  // of such a row are 0 as well, and the spline gives the same result).
  bool ratios = false;

  Arr1<double, 11> ycol;  // column j of the loaded rows
  for (int j = 2; j <= 20; ++j) {
    for (int i = 1; i <= npts; ++i) ycol(i) = int_.legtab(i, j);

    double result = 0;
    bool done = false;
    double s = 0;
    bool beyond = false;  // the first window point above en + 0.00001 has been summed
    for (int i = 1; i <= mxsp; ++i) {
      xw(i) = ex(llo + i - 1);
      yw(i) = ycol(llo + i - 1);
      if (i == khi) {
        if (j == 2) {
          ratios = yw(khi) != 0 && yw(klo) != 0;
          if (ratios) {
            q_hi = 1.0 / yw(khi);
            q_lo = 1.0 / yw(klo);
          }
        } else if (ratios && std::fabs(q_hi * yw(khi) - q_lo * yw(klo)) < 0.00001) {
          result = q_hi * yw(khi) * int_.legtab(1, 2);
          done = true;
          break;
        }
      }
      if (!beyond) {
        s += std::fabs(yw(i));
        if (!(xw(i) < en + 0.00001)) beyond = true;
      }
    }

    if (!done && s > 0) {
      double yp1 = kFreeEnd, ypn = kFreeEnd;
      if (llo != 1) yp1 = (ycol(llo) - ycol(llo - 1)) / (ex(llo) - ex(llo - 1));
      if (lhi != npts) {
        const double d = ex(lhi + 1) - ex(lhi);
        if (std::fabs(d) <= 1e-12) {
          std::vector<FItem> items{" en,ex,npts,mxsp,idleg", en};
          for (int i = 1; i <= 11; ++i) items.emplace_back(ex(i));
          items.emplace_back(npts);
          items.emplace_back(mxsp);
          items.emplace_back(idleg);
          std::cout << list_record(items);
          write_list(std::cout, " klo,khi,llo,lhi", klo, khi, llo, lhi);
          write_list(std::cout, " EX(LHI+1)-EX(LHI)", d);
          stop_run(" STOP in subroutine LEGINT, file LEGINT");
        }
        ypn = (ycol(lhi + 1) - ycol(lhi)) / d;
      }
      spline(xw.span(mxsp), yw.span(mxsp), mxsp, yp1, ypn, y2w.span(mxsp));
      result = splint(klo, khi, en, mxsp, xw.span(mxsp), yw.span(mxsp), y2w.span(mxsp));
    }

    int_.legtab(1, j) = result;
    if (j != 2) {
      s0 += result;
      s180 += ((j - 1) % 2 == 0 ? 1.0 : -1.0) * result;
    }
  }

  double& sig0 = int_.legtab(1, 2);
  // At a threshold row the cross section and all its coefficients are 0: there is no
  // distribution to normalise, and the sum check would report a 100 % miss.
  const bool no_cross_section = sig0 >= 0 && sig0 < 1e-12 && std::fabs(s0) < 1e-12;
  if (sig0 >= 0 && sig0 < 1e-12) sig0 = 1e-12;
  const double r0 = s0 / sig0;
  const double r180 = s180 / sig0;
  if (!no_cross_section && !(std::fabs(r0 - 1.0) < 0.001)) legerr(en, r0, r180, ifail);
  int_.legtab(1, 1) = en;
}

}  // namespace suite
