#pragma once
// Inside the energy dialogue: the contspec series dialogue.

// contspec: turns one energy answer into the downward series in 0-degree neutron energy
// (spacing and count asked here); inone = 1 when the beam energy gives no neutron at 0 degrees.
void whiinp(const int& irecip, double& e, double& step, double& eabs, int& nosetup, int& itab,
            double& yang1, const int& iinv, int& iover, double& dekev, double& yfac, int& inone,
            int& kgroup, int& idbl);
