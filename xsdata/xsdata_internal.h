#pragma once
// Procedures used only inside the cross-section data: the spline interpolation of the
// Legendre coefficient window and the check of the interpolated coefficients.
#include "common/array1.h"

namespace suite {

// Rows around en in the energies ex(1..npts) and the spline window; writes klo, khi (counted
// from the first point of the window), llo, lhi, mxsp. Fewer than four points end the run.
void findnb(const double& en, const Arr1<double, 11>& ex, const int& npts, int& klo, int& khi,
            int& llo, int& lhi, int& mxsp, const int& idleg);

// Second derivatives y2(1..n) of the cubic spline through (x, y) with end slopes yp1 and ypn
// (a slope above 9.9e29 leaves that end free).
void spline(Span1<double> x, Span1<double> y, const int& n, const double& yp1, const double& ypn,
            Span1<double> y2);

// Value at x of the spline on the interval between points klo and khi.
double splint(const int& klo, const int& khi, const double& x, const int& n, Span1<double> xa,
              Span1<double> ya, Span1<double> y2a);

// Report of interpolated coefficients whose sum misses the zero-degree cross section by 0.1 % or
// more (r0 the ratio); at 5 % writes ifail = 1 and masse.nstep = 0, or ends the run when asked to.
void legerr(const double& en, const double& r0, const double& r180, int& ifail);

}  // namespace suite
