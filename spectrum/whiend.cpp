// The end of a contspec run: spectra from the scratch file where there is one angle, the average
// neutron energy and the line naming the cross-section table.
#include <iostream>

#include "common/fmt.h"
#include "common/io.h"
#include "common/records.h"
#include "run/run.h"
#include "spectrum/spectrum.h"

namespace suite {

void whiend(const int& iinv, int& idbl) {
  // Spectra are assembled for a single angle, or for one angle with its low-energy group.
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
