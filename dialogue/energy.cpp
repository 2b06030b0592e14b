// The energy loop of every program: energy answers, their series and the series dialogues.
//
// A positive answer is a projectile (beam) energy in MeV, a negative one minus a wanted neutron
// energy at 0 degrees; in recipx the answer is the energy of the incoming neutron of the
// reciprocal reaction. Each answer becomes a series: by step size and count, through the
// energies of the Legendre table, or (contspec) downwards in 0-degree neutron energy.
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "common/fmt.h"
#include "common/io.h"
#include "common/ndeflt.h"
#include "common/program.h"
#include "common/records.h"
#include "common/saved.h"
#include "dialogue/dialogue.h"
#include "dialogue/energy_internal.h"
#include "kinematics/kinematics.h"
#include "target/target.h"
#include "xsdata/xsdata.h"

namespace suite {

namespace {

// One numeric answer.
struct Answer {
  double val1 = 0, val2 = 0;
  int ival1 = 0, ival2 = 0, iblank = 0;
};

Answer read_answer() {
  Answer a;
  ndeflt(a.val1, a.ival1, a.iblank, a.val2, a.ival2);
  return a;
}

// The number of energies of a step series (start e, step, count as typed; not the tabulated
// mode) that a user can have meant. Beyond the Legendre table the cross sections are
// extrapolated and soon meaningless, so a series is held to two limits, each with one line on
// the screen when it shortens the series:
// least is the program's smallest count (3 in contspec).
// - it spans at most twice the table's range (2 (etmax - etmin)): more steps of that size put
//   at least half the series outside the table;
// - rising energies end at etmax + (etmax - etmin), a whole table width above its end (for
//   0-degree neutron energies that limit plus the Q-value: a neutron takes at most the beam
//   energy plus Q). A step of 0 repeats the start energy: one energy.
// Every other series keeps its count, and so does a falling series that ends by itself (where
// its energies would no longer be positive) within the first limit.
int series_count(double e, double step, int count, const int& iinv, int least = 1) {
  const double n = std::fabs(static_cast<double>(count));
  if (n <= 1) return count;
  double etmin = 0, etmax = 0;
  table_range(etmin, etmax, iinv);
  const double width = etmax - etmin;
  const double size = std::fabs(step);
  double most = size > 0 ? std::floor(2 * width / size) + 1 : 1;
  if (most < least) most = least;
  bool spans = true;  // the first limit is the one that holds
  double top = 0;
  if (step > 0) {
    top = etmax + width + (e > 0 ? 0 : allgdt.q_value);
    const double start = std::fabs(e);
    const double below_top = start < top ? std::floor((top - start) / size) + 1 : 1;
    if (below_top < most && below_top >= least) {
      most = below_top;
      spans = false;
    }
  }
  // A falling series ends by itself where its energies would no longer be positive.
  if (step < 0 && std::floor(std::fabs(e) / size) + 1 <= most) return count;
  if (!(n > most)) return count;
  const int kept = static_cast<int>(most);
  if (size == 0)
    write_record(std::cout, "(' Number of energy steps reduced to',I11,': a step of 0 repeats one energy')", kept);
  else if (spans)
    write_record(std::cout,
                 "(' Number of energy steps reduced to',I11,': more would span over twice the range of the "
                 "LEGENDRE table')",
                 kept);
  else
    write_record(std::cout,
                 "(' Number of energy steps reduced to',I11,': the energies would rise beyond',F11.4,' MeV, "
                 "far outside the LEGENDRE table')",
                 kept, top);
  return kept;
}

}  // namespace

void enginp(const int& irecip, const int& iinv, const int& iwhite, const int& ithick,
            int& idbl) {
  for (;;) {
    if (irecip >= 1)
      write_record(std::cout, "(/' Incoming NEUTRON energy in MeV or <enter> for END: ')");
    else if (iwhite >= 1)
      write_record(std::cout,
                   "(/' BEAM energy or NEGATIVE maximum 0-deg NEUTRON energy',' in MeV or <enter> "
                   "for END:'/)");
    else
      write_record(std::cout,
                   "(/' PROJECTILE energy or NEGATIVE 0-deg NEUTRON energy',' in MeV or <enter> for "
                   "END: '/)");

    const Answer a = read_answer();
    if (a.iblank == 1) return;
    double e = a.val1;

    if (irecip == 1) {
      e = std::fabs(e);
      if (e < 1e-12) e = 1e-12;
    } else if (!(allgdt.q_value > 0) && !(e < 0)) {
      // Endothermic (or Q = 0) reaction and a beam energy: check it against the threshold.
      if (!(e > allgdt.ethr)) {
        write_record(std::cout, "(' Redo input! Input energy of ',F10.6,' below threshold of',F10.6)",
                     e, allgdt.ethr);
        continue;
      }
      if (in_double_valued_range(e)) idbl = 1;  // start in the double-valued range
    }

    eninpo(irecip, e, iinv, iwhite, ithick, idbl);
  }
}

void eninpo(const int& irecip, double& e, const int& iinv, const int& iwhite, const int& ithick,
            int& idbl) {
  EninpoSaved& s = saved.eninpo;

  s.step = 0;
  s.iover = 0;
  s.kstep = 0;
  s.iquiet = 1;
  s.dekev = 0;
  s.yfac = 0;
  s.imode = 1;
  s.itab = 0;
  masse.nstep = 1;
  // Every answer starts its own yield integral.
  masse.nysum = 0;
  masse.ysum = 0;
  masse.yint = 0;
  masse.ytsum = 0;

  int count = 1;
  bool neutron_series = false;  // go straight to the series in neutron energy

  if (irecip != 1) {
    if (ithick == 1) s.imode = 2;
    if (ithick == 1 && iwhite == 1) {
      s.inone = 0;
      whiinp(irecip, e, s.step, s.eabs, s.nosetup, s.itab, s.yang1, iinv, s.iover, s.dekev,
             s.yfac, s.inone, s.kgroup, idbl);
      if (s.inone == 1) return;
      neutron_series = true;
    } else {
      write_record(std::cout,
                   "(' Energy steps OPTION: + or - step size, nr. of steps;'/"
                   "' OR using tabulated energy values:  MAXIMUM energy, -2; ')");
      const Answer a = read_answer();
      s.step = a.val1;
      count = a.ival2;
      if (count == 0) count = 1;
      if (count != -2) count = series_count(e, s.step, count, iinv);
      masse.nstep = count;

      // monoprod runs an upward step series from its top down.
      if (is_program(Program::monoprod) && s.step > 0 && e > 0 && count != -2) {
        e = e + s.step * (std::abs(count) - 1);
        s.step = -s.step;
      }

      if (count == -2) {
        // Through the energies of the Legendre table, up to the maximum typed.
        s.itab = 1;
        tabdat(e, s.step, s.etop, iinv, s.iover, s.dekev, s.yfac, s.kstep);
        masse.nstep = 2;
        bool first = true;
        double last = 0;  // the table energy of the previous point
        while (s.step != 0) {
          tabsca(s.etop, e, s.step, masse.nstep, iinv);
          // The series moves from table energy to table energy upwards; one that does not
          // advance (rows out of order) would repeat the same energy for ever.
          if (!first && !(e > last))
            io_error(trim_right(char_.legfile), "the tabulated energy series does not advance after " +
                                                    list_real(last) + " MeV: its row energies do not rise");
          first = false;
          last = e;
          s.eabs = std::fabs(e);
          s.ineu = 0;
          s.idone = 0;
          masse.nstep = 1;
          if (e > 0)
            prjeng(irecip, s.ineu, s.idone, s.nosetup, s.yang1, s.eabs, s.step, e, s.iquiet,
                   iinv, s.iover, s.dekev, s.yfac, s.kstep, ithick, s.kgroup, idbl);
          else
            e += s.step;  // not a beam energy: on to the next table energy
        }
        if (ithick == 1) whisum(s.step, s.nosetup, s.yang1, s.kgroup);
        return;
      }
    }
  }

  if (!neutron_series) {
    s.eabs = std::fabs(e);
    s.ineu = 0;
    s.idone = 0;
    masse.nstep = std::abs(count);
    if (e > 0) {
      prjeng(irecip, s.ineu, s.idone, s.nosetup, s.yang1, s.eabs, s.step, e, s.iquiet, iinv,
             s.iover, s.dekev, s.yfac, s.kstep, ithick, s.kgroup, idbl);
    }
    neutron_series = (s.idone != 1);
  }

  if (neutron_series) {
    s.yang1 = 0;
    s.ineu = 1;
    s.iloss = (ithick == 1) ? kThickSeries : kThinSeries;
    neueng(irecip, s.nosetup, s.eabs, s.step, e, s.iquiet, iinv, s.iover, s.dekev, s.yfac,
           s.kstep, s.ineu, s.iloss, s.imode, s.yang1, s.kgroup, idbl);
  }

  if (ithick == 1) whisum(s.step, s.nosetup, s.yang1, s.kgroup);
}

void whiinp(const int& irecip, double& e, double& step, double& eabs, int& nosetup, int& itab,
            double& yang1, const int& iinv, int& iover, double& dekev, double& yfac, int& inone,
            int& kgroup, int& idbl) {
  itab = 0;

  if (!(e < 0)) {
    // A beam energy: the series starts at its 0-degree neutron energy (kinematics only).
    step = 0;
    masse.nstep = 1;
    nosetup = 1;
    int ineu = 0, idone = 0, iquiet = 1, kstep = 1, ithick = 0;
    prjeng(irecip, ineu, idone, itab, yang1, eabs, step, e, iquiet, iinv, iover, dekev, yfac,
           kstep, ithick, kgroup, idbl);
    if (!(eabs > 0)) {
      inone = 1;
      return;
    }
    e = eabs;
    write_record(std::cout, "(' Working DOWNWARDS from ',F7.3,' MeV NEUTRON energy - at',' 0 deg -')",
                 e);
    e = -std::fabs(e);
  }

  for (;;) {
    write_record(std::cout, "(' Neutron energy SPACING at 0 deg, Nr. of energy STEPS: ')");
    const Answer a = read_answer();
    step = a.val1;
    masse.nstep = a.ival2;
    if (masse.nstep <= 2) {
      masse.nstep = 3;
      write_list(std::cout, " Number of steps set to 3 (minimum value)");
    }
    if (step < 0.001) {
      write_list(std::cout, " Minimum allowed neutron energy spacing is 0.001 MeV");
      continue;
    }
    // A spacing that reaches zero from the maximum leaves no second energy, hence no spectrum
    // (and a huge one overflows the scratch record's neutron count).
    if (!(step < std::fabs(e))) {
      write_record(std::cout, "(' Neutron energy spacing must be smaller than the maximum neutron energy,',F10.4,' MeV')",
                   std::fabs(e));
      continue;
    }
    break;
  }
  masse.nstep = series_count(e, -step, masse.nstep, iinv, 3);

  masse.enspac = std::fabs(step);
  step = -std::fabs(step);
  eabs = std::fabs(e);
  nosetup = 0;
  masse.nysum = 0;
  masse.ysum = 0;
  masse.yint = 0;
  masse.ytsum = 0;
}

}  // namespace suite
