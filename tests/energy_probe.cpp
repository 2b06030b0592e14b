// The probe linked in place of relkin into the probe tests: every evaluation of a series goes
// to energy_probe::probe (tests/energy_probe.h).
#include "kinematics/kinematics.h"
#include "tests/energy_probe.h"

namespace suite {

void relkin(const int& irecip, const int& ip1, const int& ip2, const int& ip3, const int& ip4,
            double& yang1, double& eproj, const int& iquiet, double& en3, const int& iinv,
            int& iover, const double& dekev, double& yfac, int& kstep, const int& nosetup,
            int& kgroup, int& idbl) {
  energy_probe::probe(irecip, ip1, ip2, ip3, ip4, yang1, eproj, iquiet, en3, iinv, iover, dekev,
                      yfac, kstep, nosetup, kgroup, idbl);
}

}  // namespace suite
