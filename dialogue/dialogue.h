#pragma once
// Energy dialogue, neutron-energy targets, angle dialogues.
#include <string>

// Energy input and stepping.
void enginp(const int& irecip, const int& iinv, const int& iwhite, const int& ithick, int& idbl);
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
void fndeng(int& iloss, double& eabs, int& kstep, int& nosetup, int& iover, int& irecip,
            int& iquiet, int& iinv, double& dekev, double& e, double& yfac, double& yang1,
            int& kgroup, int& idbl);
void neueng(int& irecip, int& nosetup, double& eabs, double& step, double& e, int& iquiet,
            int& iinv, int& iover, double& dekev, double& yfac, int& kstep, int& ineu, int& iloss,
            int& imode, double& yang1, int& kgroup, int& idbl);
void prjeng(int& irecip, int& ineu, int& idone, int& nosetup, double& yang1, double& eabs,
            double& step, double& e, int& iquiet, int& iinv, int& iover, double& dekev,
            double& yfac, int& kstep, int& ithick, int& kgroup, int& idbl);

// Angle input: fills blank.ang, blank.nang and ausg.icm; ang1 = |blank.ang(1)|.
void anginp(const int& irecip, double& ang1, int& nang, int& kgroup, int& idbl);
