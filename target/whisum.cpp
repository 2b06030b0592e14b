// Yield integration at the end of a thick-target series.
//
// Every step of the series spreads the 0-degree neutron energy by 10 keV, so the step yields
// are yields per 10 keV. The running sums (built by the energy dialogue) hold the first term
// halved and the last one in full; taking off half the last term completes the trapezoidal
// rule, and 100*|dstep| is the step width in units of 10 keV.
#include <cmath>
#include <iostream>

#include "common/fmt.h"
#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "output/layouts.h"
#include "target/target.h"

namespace suite {

void whisum(const double& dstep, const int& nosetup, const double& ylast, const int& kgroup) {
  // A series none of whose points entered the sums (beam energies typed in a thick-target
  // run) has nothing to integrate: the formula would give a negative integral. A single point
  // spans no neutron-energy range: its halved first term would come out as a quarter of the
  // step's yield instead of the zero of the trapezoidal rule.
  if (masse.nysum <= 1) return;

  // The yield at the angle is an integral over the neutron energies only when the steps were
  // evaluated at 0 degrees (where the neutron energy is the one stepped). The first angle of
  // the angle set decides: blank.ang(1) is reset by every quiet evaluation. A single 180-degree
  // centre-of-mass angle never is.
  const bool meaningful = (nosetup == 1 || std::fabs(masse.ang1) < 1.0e-4) && kgroup != 2;

  const double width = 100.0 * std::fabs(dstep);
  masse.ysum = width * (masse.ysum - 0.5 * ylast);
  masse.ytsum = width * (masse.ytsum - 0.5 * masse.yint);

  if (meaningful) write_record(std::cout, layouts::kYieldLine, masse.ang1, masse.ysum);
  write_record(std::cout, layouts::kTotalLine, masse.ytsum);
  if (meaningful) write_record(listing, layouts::kYieldLine, masse.ang1, masse.ysum);
  write_record(listing, layouts::kTotalLine, masse.ytsum);
  if (!meaningful) {
    if (is_program(Program::monoprev)) {
      write_list(std::cout, " If chosen angle is outside double valued range above value ");
    } else {
      write_list(std::cout, " If chosen angle outside dbl valued range above value ");
    }
    write_list(std::cout, " might be too small!");
  }
}

}  // namespace suite
