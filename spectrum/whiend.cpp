// How contspec finishes: spectra for a single-angle run, the mean neutron energy, the COMMENT
// line, and the end of the run.
#include <iostream>

#include "common/fmt.h"
#include "common/io.h"
#include "common/records.h"
#include "run/run.h"
#include "spectrum/spectrum.h"

namespace suite {

void whiend(const int& iinv, int& idbl) {
  // One angle, or one angle and its slow branch: anything else has no single spectrum.
  if (blank.nang <= 1 ||
      (blank.nang == 2 && allgdt.q_value <= 0 && (iinv == 1 || idbl == 1)))
    whispc(idbl, iinv);
  if (old.wsum > 1e-14) old.esum /= old.wsum;
  write_record(std::cout,
               "(' AVERAGE neutron energy at',F6.1,' deg ',F8.3,' MeV,',' using ',F5.0,' scans')",
               masse.ang1, old.esum, old.nscan - 1);
  comment_line();
  end_run();
}

}  // namespace suite
