#pragma once
// Inside the energy dialogue: the contspec series dialogue, the evaluation every energy of a
// series goes through, and the series state kept from one energy answer to the next.

// contspec: turns one energy answer into the downward series in 0-degree neutron energy
// (spacing and count asked here); inone = 1 when the beam energy gives no neutron at 0 degrees.
void whiinp(const int& irecip, double& e, double& step, double& eabs, int& nosetup, int& itab,
            double& yang1, const int& iinv, int& iover, double& dekev, double& yfac, int& inone,
            int& kgroup, int& idbl);

// One evaluation of the reaction at a projectile energy, with the argument list of relkin.
using EnergyEvaluation = void (*)(const int& irecip, const int& ip1, const int& ip2,
                                  const int& ip3, const int& ip4, double& yang1, double& eproj,
                                  const int& iquiet, double& en3, const int& iinv, int& iover,
                                  const double& dekev, double& yfac, int& kstep,
                                  const int& nosetup, int& kgroup, int& idbl);

// The evaluation used by fndeng, neueng and prjeng: relkin. A test may point it at a probe
// that records the energies of a series and plays the kinematics.
extern EnergyEvaluation evaluate_energy;
