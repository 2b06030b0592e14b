// Series of evaluations in projectile energy (prjeng) and in 0-degree neutron energy (neueng),
// and the conversion of a wanted 0-degree neutron energy into a projectile energy (fndeng).
//
// Every evaluation is one call of the kinematics: quiet (only the neutron emitted at 0 degrees,
// used by the searches) or full (angle loop, cross sections, listing). For a thick target each
// point of a neutron-energy series is converted twice, at the wanted energy plus 10 keV and at
// the wanted energy; the projectile energy loss between the two is the target thickness that
// spreads the 0-degree neutron energy by 10 keV.
#include <cmath>
#include <iostream>

#include "common/fmt.h"
#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "dialogue/dialogue.h"
#include "dialogue/energy_internal.h"
#include "kinematics/kinematics.h"
#include "target/target.h"

EnergyEvaluation evaluate_energy = &relkin;

namespace {

// Particle indices of the source reaction as set up (projectile, target, neutron, residual).
const int kProj = 1, kTarg = 2, kNeut = 3, kResid = 4;

// Second conversion of a thick-target point: 10 keV above the wanted neutron energy.
constexpr double kSpread = 0.01;

// Bisection tolerances on the 0-degree neutron energy: relative, and absolute in MeV.
constexpr double kRelTol = 0.0000005;
constexpr double kAbsTol = 0.00000005;

// Neutron-energy result before a full evaluation; the angle loop replaces it by the laboratory
// energy at the first angle whenever it evaluates the energy.
constexpr double kNotEvaluated = -1;

// Series-task values of iloss.
constexpr int kEnded = 1;        // result: not accessible, or the series has ended
constexpr int kConvertOnly = 2;  // convert one neutron energy into e and return
constexpr int kThickSeries = 6;  // thick-target series with full evaluations and yield sums

bool converged(double diff, double en) {
  if (en != 0 && std::fabs(diff / en) < kRelTol) return true;
  return std::fabs(diff) < kAbsTol;
}

}  // namespace

void fndeng(int& iloss, double& eabs, int& kstep, int& nosetup, int& iover, int& irecip,
            int& iquiet, int& iinv, double& dekev, double& e, double& yfac, double& yang1,
            int& kgroup, int& idbl) {
  const double en_wanted = eabs;
  // One evaluation at projectile energy ep; returns the 0-degree neutron energy. The search
  // works on its own trial energies: e holds the trial energy afterwards, even where the
  // kinematics zero it in the rounding case just at threshold.
  auto neutron_energy_at = [&](double ep) {
    double en3 = 0;
    e = ep;
    evaluate_energy(irecip, kProj, kTarg, kNeut, kResid, yang1, e, iquiet, en3, iinv, iover,
                    dekev, yfac, kstep, nosetup, kgroup, idbl);
    e = ep;
    return en3;
  };

  const double e0n = neutron_energy_at(allgdt.ethr);
  if (en_wanted < e0n) {
    fwrite(std::cout,
           "(' PROJ. energy to get ',F8.4,' MeV NEUTRONS at 0 deg is ','NOT accessible,'/"
           "' Below THRESHOLD of: ',F9.5,' MeV')",
           en_wanted, allgdt.ethr);
    iloss = kEnded;
    return;
  }

  const double m1 = blank.amass(1), m2 = blank.amass(2), m3 = blank.amass(3),
               m4 = blank.amass(4);
  double e_lo = allgdt.ethr;
  double e_hi = allgdt.ethr + en_wanted * (m1 + m2) * (m3 + m4) / (m1 * m2);

  double diff = 0;
  for (int k = 1; k <= 34; ++k) {
    const double mid = (e_lo + e_hi) / 2;
    diff = en_wanted - neutron_energy_at(mid);
    if (converged(diff, en_wanted)) return;
    if (diff > 0) e_lo = mid;
    if (diff < 0) e_hi = mid;
  }
  diff = en_wanted - neutron_energy_at((e_lo + e_hi) / 2);
  if (converged(diff, en_wanted)) return;
  lwrite(std::cout, " Conversion into projectile energy failed");
  lwrite(std::cout, " Possible offset of: ", diff, " MeV");
}

void neueng(int& irecip, int& nosetup, double& eabs, double& step, double& e, int& iquiet,
            int& iinv, int& iover, double& dekev, double& yfac, int& kstep, int& ineu, int& iloss,
            int& imode, double& yang1, int& kgroup, int& idbl) {
  for (;;) {  // one point of the series per turn
    const double esave = eabs;
    double eup = 0;  // projectile energy for the neutron energy 10 keV higher
    for (int pass = 1; pass <= imode; ++pass) {
      const bool last = (pass == imode);
      if (!last) {
        eabs += kSpread;
        iquiet = 1;
      }
      dekev = 0;
      fndeng(iloss, eabs, kstep, nosetup, iover, irecip, iquiet, iinv, dekev, e, yfac, yang1,
             kgroup, idbl);
      if (iloss == kEnded) {
        // contspec: an unfinished series leaves a single angle in its frame, several as lab.
        if (is_program(Program::contspec) && blank.nang != 1) ausg.icm = 0;
        return;
      }

      // Double-valued laboratory cross sections at this projectile energy (not for the
      // 10 keV offset).
      if (std::fabs(eabs - esave) <= 1e-9 && allgdt.q_value < 0 && idbl != 1 && e > 0) {
        if (kgroup == 1) idbl = 1;
        const bool test_range = !is_program(Program::contspec) || kstep == 0;
        if (test_range && !(1 / e + 0.00000005 < blank.dblinv)) idbl = 1;
      }

      if (!last) {
        eup = e;
        eabs -= kSpread;
      }
    }

    // Last pass done: e is the projectile energy of the wanted neutron energy.
    if (iloss == kConvertOnly) return;
    if (imode == 2) {
      eloss(e, eup, yfac);  // eup becomes the energy loss in keV
      dekev = eup;
    }

    if (iloss < kThickSeries) {
      // Thin target: prjeng evaluates this single point (ineu is 1) without stepping.
      int done = 0;
      int thin = 0;
      prjeng(irecip, ineu, done, nosetup, yang1, eabs, step, e, iquiet, iinv, iover, dekev,
             yfac, kstep, thin, kgroup, idbl);
      if (done == 1) {
        iloss = kEnded;
        return;
      }
    } else {
      // The angle loop hands back the neutron energy at the first angle whenever it evaluates
      // the energy (a kinetic energy, never negative). An energy with no requested angle inside
      // the emission cone ends the series (the angle loop clears the count) without evaluating
      // anything: yang1 and masse.yint still hold the previous point, and it adds nothing to
      // the sums. An energy that is evaluated and ends the series all the same (a failed
      // interpolation of the Legendre table) is summed: whisum closes the trapezoid on the
      // yields it handed back.
      const double en_wanted = eabs;
      eabs = kNotEvaluated;
      iquiet = 0;
      evaluate_energy(irecip, kProj, kTarg, kNeut, kResid, yang1, e, iquiet, eabs, iinv, iover,
                      dekev, yfac, kstep, nosetup, kgroup, idbl);
      iquiet = 1;
      const bool evaluated = (eabs != kNotEvaluated);
      if (!evaluated) eabs = en_wanted;
      if (iloss != kThickSeries) {  // one point for prjeng
        ineu = 0;
        return;
      }
      if (evaluated) {
        masse.nysum += 1;
        if (masse.nysum == 1) {  // trapezoid rule: the first point counts half
          masse.yint *= 0.5;
          yang1 *= 0.5;
        }
        masse.ysum += yang1;
        masse.ytsum += masse.yint;
      }
    }

    // Next point.
    masse.nstep -= 1;
    if (masse.nstep <= 0) {
      iloss = kEnded;
      return;
    }
    eabs = esave + step;
    if (eabs <= 0 || e + std::fabs(e) * step / eabs < 0) {
      iloss = kEnded;
      return;
    }
    iquiet = 1;
  }
}

void prjeng(int& irecip, int& ineu, int& idone, int& nosetup, double& yang1, double& eabs,
            double& step, double& e, int& iquiet, int& iinv, int& iover, double& dekev,
            double& yfac, int& kstep, int& ithick, int& kgroup, int& idbl) {
  for (;;) {  // one projectile energy per turn
    if (is_program(Program::contspec))
      iquiet = 1;
    else
      iquiet = (ithick == 1) ? 1 : 0;
    const double ekeep = e;

    double en_reported = 0;
    evaluate_energy(irecip, masse.ip1, masse.ip2, masse.ip3, masse.ip4, yang1, e, iquiet,
                    en_reported, iinv, iover, dekev, yfac, kstep, nosetup, kgroup, idbl);
    eabs = en_reported;

    if (ithick == 1) {
      // Thickness for a 10 keV spread of the 0-degree neutron energy, yield factor and the
      // full evaluation at this point.
      ineu = 1;
      int iloss = 7;
      int imode = 2;
      neueng(irecip, nosetup, eabs, step, e, iquiet, iinv, iover, dekev, yfac, kstep, ineu,
             iloss, imode, yang1, kgroup, idbl);
    }

    if (iover == 1 && !(allgdt.q_value > 0)) {
      fwrite(listing,
             "(' Lab. CROSS SECTIONS are DOUBLE-VALUED. Access to LOW',' energy group'/"
             "' via CM ANGLES or by requesting LOW ENERGY GROUP       at angle input')");
    }

    // Going down, the first energy below threshold gives no neutron: the series ends.
    if (!(step > 0) && !(en_reported > 0)) {
      idone = 1;
      return;
    }
    if (ineu == 1) return;  // a single evaluation

    masse.nstep -= 1;
    e = ekeep + step;
    if (masse.nstep <= 0 || !(e > 0)) {
      idone = 1;
      return;
    }
  }
}
