#pragma once
// Inside the energy dialogue: the contspec series dialogue.

namespace suite {

// contspec: an energy answer as the downward series in 0-degree neutron energy; writes e, step,
// eabs, nosetup, itab, inone (1: no neutron at 0 deg), masse.enspac, nstep and the yield sums (0).
void whiinp(const int& irecip, double& e, double& step, double& eabs, int& nosetup, int& itab,
            double& yang1, const int& iinv, int& iover, double& dekev, double& yfac, int& inone,
            int& kgroup, int& idbl);

}  // namespace suite
