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
#include "output/layouts.h"
#include "target/target.h"

namespace suite {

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

bool converged(double diff, double en) {
  if (en != 0 && std::fabs(diff / en) < kRelTol) return true;
  return std::fabs(diff) < kAbsTol;
}

}  // namespace

void fndeng(int& iloss, const double& eabs, int& kstep, const int& nosetup, int& iover,
            const int& irecip, const int& iquiet, const int& iinv, const double& dekev, double& e,
            double& yfac, double& yang1, int& kgroup, int& idbl) {
  const double en_wanted = eabs;
  // One evaluation at projectile energy ep; returns the 0-degree neutron energy. The search
  // works on its own trial energies: e holds the trial energy afterwards, even where the
  // kinematics zero it in the rounding case just at threshold.
  auto neutron_energy_at = [&](double ep) {
    double en3 = 0;
    e = ep;
    relkin(irecip, kProj, kTarg, kNeut, kResid, yang1, e, iquiet, en3, iinv, iover, dekev, yfac,
           kstep, nosetup, kgroup, idbl);
    e = ep;
    return en3;
  };

  const double e0n = neutron_energy_at(allgdt.ethr);
  if (en_wanted < e0n) {
    write_record(std::cout,
                 "(' PROJ. energy to get ',F8.4,' MeV NEUTRONS at 0 deg is ','NOT accessible,'/"
                 "' Below THRESHOLD of: ',F9.5,' MeV')",
                 en_wanted, allgdt.ethr);
    iloss = kSeriesEnded;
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
  write_list(std::cout, " Conversion into projectile energy failed");
  write_list(std::cout, " Possible offset of: ", diff, " MeV");
}

namespace {

// The arguments of neueng, handed on to the steps of one series point.
struct NeuengArgs {
  const int& irecip;
  const int& nosetup;
  double& eabs;
  const double& step;
  double& e;
  int& iquiet;
  const int& iinv;
  int& iover;
  double& dekev;
  double& yfac;
  int& kstep;
  int& ineu;
  int& iloss;
  const int& imode;
  double& yang1;
  int& kgroup;
  int& idbl;
};

// Double-valued laboratory cross sections at the projectile energy e of the wanted neutron
// energy esave (not for the 10 keV offset): sets idbl.
void mark_double_valued(NeuengArgs& a, double esave) {
  if (std::fabs(a.eabs - esave) <= 1e-9 && allgdt.q_value < 0 && a.idbl != 1 && a.e > 0) {
    if (a.kgroup == 1) a.idbl = 1;
    const bool test_range = !is_program(Program::contspec) || a.kstep == 0;
    if (test_range && in_double_valued_range(a.e)) a.idbl = 1;
  }
}

// The conversions of one point (imode of them): for a thick target first the neutron energy
// 10 keV above the wanted one esave (its projectile energy into eup), then the wanted one (into
// e). Writes e, eup, dekev, iquiet, idbl, iloss; false when the series has ended (iloss
// kSeriesEnded).
bool convert_point(NeuengArgs& a, double esave, double& eup) {
  for (int pass = 1; pass <= a.imode; ++pass) {
    const bool last = (pass == a.imode);
    if (!last) {
      a.eabs += kSpread;
      a.iquiet = 1;
    }
    a.dekev = 0;
    fndeng(a.iloss, a.eabs, a.kstep, a.nosetup, a.iover, a.irecip, a.iquiet, a.iinv, a.dekev, a.e,
           a.yfac, a.yang1, a.kgroup, a.idbl);
    if (a.iloss == kSeriesEnded) {
      // contspec: an unfinished series leaves a single angle in its frame, several as lab.
      if (is_program(Program::contspec) && blank.nang != 1) ausg.icm = 0;
      return false;
    }
    mark_double_valued(a, esave);
    if (!last) {
      eup = a.e;
      a.eabs -= kSpread;
    }
  }
  return true;
}

// Thin target: prjeng evaluates this single point (ineu is 1) without stepping. False when the
// series has ended (iloss kSeriesEnded).
bool evaluate_thin_point(NeuengArgs& a) {
  int done = 0;
  int thin = 0;
  prjeng(a.irecip, a.ineu, done, a.nosetup, a.yang1, a.eabs, a.step, a.e, a.iquiet, a.iinv,
         a.iover, a.dekev, a.yfac, a.kstep, thin, a.kgroup, a.idbl);
  if (done == 1) {
    a.iloss = kSeriesEnded;
    return false;
  }
  return true;
}

// Trapezoid rule over the points of a thick-target series: the first point counts half.
void add_to_yield_sums(double& yang1) {
  masse.nysum += 1;
  if (masse.nysum == 1) {
    masse.yint *= 0.5;
    yang1 *= 0.5;
  }
  masse.ysum += yang1;
  masse.ytsum += masse.yint;
}

// Thick target: the full evaluation of the point, and its yields summed in a thick-target
// series. False when neueng returns here (a single point for prjeng: ineu becomes 0).
//
// The angle loop hands back the neutron energy at the first angle whenever it evaluates the
// energy (a kinetic energy, never negative). An energy with no requested angle inside the
// emission cone ends the series (the angle loop clears the count) without evaluating anything:
// yang1 and masse.yint still hold the previous point, and it adds nothing to the sums. An
// energy that is evaluated and ends the series all the same (a failed interpolation of the
// Legendre table) is summed: whisum closes the trapezoid on the yields it handed back.
bool evaluate_thick_point(NeuengArgs& a) {
  const double en_wanted = a.eabs;
  a.eabs = kNotEvaluated;
  a.iquiet = 0;
  relkin(a.irecip, kProj, kTarg, kNeut, kResid, a.yang1, a.e, a.iquiet, a.eabs, a.iinv, a.iover,
         a.dekev, a.yfac, a.kstep, a.nosetup, a.kgroup, a.idbl);
  a.iquiet = 1;
  const bool evaluated = (a.eabs != kNotEvaluated);
  if (!evaluated) a.eabs = en_wanted;
  if (a.iloss != kThickSeries) {  // one point for prjeng
    a.ineu = 0;
    return false;
  }
  if (evaluated) add_to_yield_sums(a.yang1);
  return true;
}

// On to the next point of the series, one step above esave. False when the series has ended
// (iloss kSeriesEnded): no points left, or the next neutron energy is not positive.
bool next_point(NeuengArgs& a, double esave) {
  masse.nstep -= 1;
  if (masse.nstep <= 0) {
    a.iloss = kSeriesEnded;
    return false;
  }
  a.eabs = esave + a.step;
  if (a.eabs <= 0 || a.e + std::fabs(a.e) * a.step / a.eabs < 0) {
    a.iloss = kSeriesEnded;
    return false;
  }
  a.iquiet = 1;
  return true;
}

}  // namespace

void neueng(const int& irecip, const int& nosetup, double& eabs, const double& step, double& e,
            int& iquiet, const int& iinv, int& iover, double& dekev, double& yfac, int& kstep,
            int& ineu, int& iloss, const int& imode, double& yang1, int& kgroup, int& idbl) {
  NeuengArgs a{irecip, nosetup, eabs, step,  e,     iquiet, iinv,   iover, dekev,
               yfac,   kstep,   ineu, iloss, imode, yang1,  kgroup, idbl};
  for (;;) {  // one point of the series per turn
    const double esave = eabs;
    double eup = 0;  // projectile energy for the neutron energy 10 keV higher
    if (!convert_point(a, esave, eup)) return;

    // Last pass done: e is the projectile energy of the wanted neutron energy.
    if (iloss == kConvertOnly) return;
    if (imode == 2) {
      eloss(e, eup, yfac);  // eup becomes the energy loss in keV
      dekev = eup;
    }

    const bool go_on = (iloss < kThickSeries) ? evaluate_thin_point(a) : evaluate_thick_point(a);
    if (!go_on || !next_point(a, esave)) return;
  }
}

void prjeng(const int& irecip, int& ineu, int& idone, const int& nosetup, double& yang1,
            double& eabs, const double& step, double& e, int& iquiet, const int& iinv, int& iover,
            double& dekev, double& yfac, int& kstep, const int& ithick, int& kgroup, int& idbl) {
  for (;;) {  // one projectile energy per turn
    if (is_program(Program::contspec))
      iquiet = 1;
    else
      iquiet = (ithick == 1) ? 1 : 0;
    const double ekeep = e;

    double en_reported = 0;
    relkin(irecip, masse.ip1, masse.ip2, masse.ip3, masse.ip4, yang1, e, iquiet, en_reported,
           iinv, iover, dekev, yfac, kstep, nosetup, kgroup, idbl);
    eabs = en_reported;

    if (ithick == 1) {
      // Thickness for a 10 keV spread of the 0-degree neutron energy, yield factor and the
      // full evaluation at this point.
      ineu = 1;
      int iloss = kThickPoint;
      int imode = 2;
      neueng(irecip, nosetup, eabs, step, e, iquiet, iinv, iover, dekev, yfac, kstep, ineu,
             iloss, imode, yang1, kgroup, idbl);
    }

    if (iover == 1 && !(allgdt.q_value > 0)) {
      write_record(listing, layouts::kDoubleValued);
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

}  // namespace suite
