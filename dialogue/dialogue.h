#pragma once
// Energy dialogue, neutron-energy targets, angle dialogues.
#include <string>

namespace suite {

// Energy input and stepping.
// The energy answers until an empty one, each checked against the threshold and run by eninpo;
// writes idbl (1 for a start in the double-valued range).
void enginp(const int& irecip, const int& iinv, const int& iwhite, const int& ithick, int& idbl);
// One energy answer e run as its series (steps, table energies, the neutron series of contspec);
// writes e, idbl, saved.eninpo, masse.nstep and the yield sums masse.nysum, ysum, yint, ytsum.
void eninpo(const int& irecip, double& e, const int& iinv, const int& iwhite, const int& ithick,
            int& idbl);

// The series task of neueng (its argument iloss) and, kSeriesEnded, what it reports back.
enum SeriesTask : int {
  kThinSeries = 0,   // neutron-energy series on a thin target: prjeng evaluates each point
  kSeriesEnded = 1,  // result: not accessible, or the series has ended
  kConvertOnly = 2,  // convert one neutron energy into the projectile energy e and return
  kThickSeries = 6,  // thick-target series with full evaluations and yield sums
  kThickPoint = 7,   // one thick-target point for prjeng: thickness, yield factor, evaluation
};

// Neutron energy to projectile energy; series evaluation.
// The projectile energy e whose 0-degree neutron energy is eabs, halving up from the threshold;
// writes e, iloss (1: not accessible) and, through relkin, yang1, iover, yfac, kstep, kgroup, idbl.
void fndeng(int& iloss, const double& eabs, int& kstep, const int& nosetup, int& iover,
            const int& irecip, const int& iquiet, const int& iinv, const double& dekev, double& e,
            double& yfac, double& yang1, int& kgroup, int& idbl);
// Series in 0-degree neutron energy eabs, or one conversion (iloss 2); writes eabs, e, iquiet,
// iover, dekev, yfac, kstep, ineu, iloss, yang1, kgroup, idbl, masse.nstep and the yield sums.
void neueng(const int& irecip, const int& nosetup, double& eabs, const double& step, double& e,
            int& iquiet, const int& iinv, int& iover, double& dekev, double& yfac, int& kstep,
            int& ineu, int& iloss, const int& imode, double& yang1, int& kgroup, int& idbl);
// Series in projectile energy e (thick target: points via neueng); writes e, eabs (0-deg neutron
// energy), idone, ineu, iquiet, iover, dekev, yfac, yang1, kstep, kgroup, idbl, masse.nstep.
void prjeng(const int& irecip, int& ineu, int& idone, const int& nosetup, double& yang1,
            double& eabs, const double& step, double& e, int& iquiet, const int& iinv, int& iover,
            double& dekev, double& yfac, int& kstep, const int& ithick, int& kgroup, int& idbl);

// Angle input: fills blank.ang, blank.nang and ausg.icm; writes nang, ang1 = |blank.ang(1)| and,
// in contspec, kgroup and idbl.
void anginp(const int& irecip, double& ang1, int& nang, int& kgroup, int& idbl);

}  // namespace suite
