// The loop over the angles of one projectile energy.
//
// allcal prepares the angle set of the energy (angle dialogue at the first full evaluation of an
// energy answer, restored angle set afterwards, cone check for laboratory angles of endothermic
// reactions), enters the Legendre table at the energy the cross sections are taken at, and writes
// the energy header; angcal then evaluates every angle and hands the angle lines to the listing.
//
// A quiet evaluation (energy searches) skips all of that: one angle, centre-of-mass angle 0,
// and only the laboratory energy of particle 3 comes back.
#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

#include "common/fmt.h"
#include "common/program.h"
#include "common/records.h"
#include "common/saved.h"
#include "dialogue/dialogue.h"
#include "kinematics/kinematics.h"
#include "output/output.h"
#include "xsdata/xsdata.h"

namespace suite {

void allcal(const int& irecip, const int& ip3, const int& ip4, double& yang1,
            const double& eproj, const int& iquiet, double& en3, const int& iinv, int& iover,
            const double& dekev, double& yfac, int& kstep, const int& nosetup, const double& esc,
            const double& e0, int& kgroup, int& idbl) {
  // The program decides the variants here; irecip is only handed on.
  const bool white = is_program(Program::contspec);
  const bool recip = is_program(Program::recipx);

  AllcalSaved& sv = saved.allcal;
  int nloop = 1;  // number of angles of the current energy
  if (white)
    sv.icms = (kgroup == 2) ? 1 : 0;
  else if (kgroup == 2)
    sv.icms = 1;
  ausg.icm = 1;

  if (iquiet != 1 && nosetup != 1) {
    // A single laboratory angle inside the double-valued range asks the angle dialogue for the
    // low-energy group (not in recipx; contspec only before its first full evaluation).
    if (!recip && (!white || kstep <= 0)) {
      if (blank.nang == 1 && allgdt.q_value < 0 && kgroup != 2 && eproj > 0 &&
          in_double_valued_range(eproj))
        kgroup = 1;
    }

    kstep = kstep + 1;
    blank.ang(1) = sv.ang1s;
    ausg.icm = sv.icms;
    if (kstep == 1) {
      anginp(irecip, sv.ang1s, sv.nangs, kgroup, idbl);
      masse.ang1 = sv.ang1s;
      yang1 = 0;
    }

    // The dialogues never give more than the per-angle arrays hold; never overrun them.
    nloop = std::min(sv.nangs, outp.thlab.size());
    for (int i = 1; i <= nloop; ++i) outp.thlab(i) = std::fabs(blank.ang(i));

    masse.esig = esc;
    if (recip) timrev(e0, masse.esig, yfac, allgdt.pincm, allgdt.poutcm, loss.recfac);

    if (allgdt.q_value >= 0) blank.thcmax = 180;

    // Laboratory angles of an endothermic reaction: only those inside the cone are kept, with
    // their low-energy branch when any angle was outside.
    if (ausg.icm != 1 && allgdt.q_value < 0 && !(nloop <= 1 && blank.ang(1) == 0)) {
      chkang(e0, nloop, ip3);
      if (nloop == 0) {
        masse.nstep = 0;  // no angle inside the cone: the energy series ends here
        return;
      }
    }

    const double ang0 = 0;
    const int mode0 = 0;
    double scratch_sig = 0;
    lcal(ang0, masse.esig, scratch_sig, mode0, iinv, masse.sigint);
    sv.icms = ausg.icm;

    if (recip) {
      // The reaction's integrated cross section; with two identical particles leaving, half the
      // integral of the per-angle values (each reaction gives two of them).
      masse.yint = masse.sigint * yfac * identical_pair_factor();
      write_record(std::cout, "(/,' The CROSS SECTIONS were calculated by using ',F11.7,' MeV proj. energy ')",
                   masse.esig);
    }

    heaout(eproj, dekev, yfac);
  }

  angcal(irecip, ip3, ip4, masse.esig, sv.icms, nloop, yang1, eproj, iquiet, en3, iinv, iover,
         dekev, yfac, masse.sigint);
}

void angcal(const int& irecip, const int& ip3, const int& ip4, const double& esig,
            const int& icmsv, int& nang, double& yang1, const double& eproj, const int& iquiet,
            double& en3, const int& iinv, int& iover, const double& dekev, const double& yfac,
            double& sigint) {
  const double m3 = blank.amass(ip3);
  const int n = std::min(nang, outp.thlab.size());
  // First the kinematics of every angle, then the cross sections of all of them: the Legendre
  // series of several angles are summed side by side. What writes to the screen (partd, the
  // cross-section check) is then done angle by angle, in the order of the angles.
  // (Left unset: energy searches come here for one angle, many times per energy.)
  std::array<double, kMaxAngles> e3s, y4s, xss, cosines, sigs;
  for (int i = 1; i <= n; ++i) {
    double thin = outp.thlab(i), thout = 0, thc = 0, y3 = 0, y4 = 0, xs = 0;
    fndang(thin, thout, ausg.icm, thc, y3, y4, xs, ip3);
    outp.thlab(i) = thout;

    const double p3 = allgdt.poutcm * std::sqrt(xs * xs + y3 * y3);
    const double e3 = std::sqrt(m3 * m3 + p3 * p3);
    en3 = e3 - m3;
    if (iquiet == 1) {
      nang = i;  // energy searches need only the first angle
      return;
    }

    outp.elab(i) = e3 - m3;
    // Solid-angle ratio dOmega_lab/dOmega_cm, negative on the low-energy branch.
    outp.sglab(i) = (allgdt.gamcm * allgdt.poutcm / p3) *
                    (1.0 - allgdt.betacm * e3 * y3 * allgdt.poutcm / (p3 * p3));
    outp.thcm(i) = thc / blank.degrad;

    // Inverse kinematics: the table of the mirrored reaction is entered at 180 - theta_cm.
    double tht = outp.thcm(i);
    if (iinv == 1) tht = 180.0 - tht;
    const auto k = static_cast<std::size_t>(i - 1);
    e3s[k] = e3;
    y4s[k] = y4;
    xss[k] = xs;
    cosines[k] = std::cos(tht * blank.degrad);

    ausg.icm = icmsv;
    if (ausg.icm <= 0 && outp.thcm(i) > 180) iover = 1;
  }

  if (n > 0) {
    std::fill_n(sigs.begin(), n, 0.0);
    lcal_series(cosines.data(), n, sigs.data());
  }
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    if (irecip == 1) partd(i, ip4, e3s[k], y4s[k], xss[k]);
    double sig = sigs[k];
    lcal_check(esig, sig, sigint);
    blank.sigcm(i) = sig;
  }

  output(eproj, dekev, nang, yfac);
  en3 = outp.elab(1);
  yang1 = blank.yld(1);
}

}  // namespace suite
