#pragma once
// Relativistic two-body kinematics, emission cone, angle loop, reciprocal-reaction energy.
#include "common/records.h"

// How far (1/MeV) 1/e may lie below blank.dblinv with e still inside the double-valued range:
// an energy up to about 5e-8 E^2 MeV above the upper end E still counts as inside.
inline constexpr double kDoubleValuedMargin = 5e-8;

// Whether the projectile energy e (MeV) lies in the double-valued range of the laboratory cross
// sections: 1/e + margin is not below blank.dblinv (so always where dblinv is 0, no finite end).
inline bool in_double_valued_range(double e) {
  return !(1 / e + kDoubleValuedMargin < blank.dblinv);
}

// Every energy of every program is evaluated here (17 arguments, see the records for units).
void relkin(const int& irecip, const int& ip1, const int& ip2, const int& ip3, const int& ip4,
            double& yang1, double& eproj, const int& iquiet, double& en3, const int& iinv,
            int& iover, const double& dekev, double& yfac, int& kstep, const int& nosetup,
            int& kgroup, int& idbl);
// Lab kinematics of the partner particle 4 at angle i (recipx).
void partd(const int& i, const int& ip4, const double& e3tot, const double& y4, const double& xs);

// Emission cone and the two branches.
void rauwin(const double& thc, double& dom, const double& msq, double& y3, double& y4, double& xs);
void phimax(const int& ip);
void fndang(double& thin, double& thout, const int& icm, double& thc, double& y3, double& y4,
            double& xs, const int& ip);
void chkang(const double& e0, int& nang, const int& ip);

// Angle loop.
void allcal(const int& irecip, const int& ip3, const int& ip4, double& yang1, double& eproj,
            const int& iquiet, double& en3, const int& iinv, int& iover, const double& dekev,
            double& yfac, int& kstep, const int& nosetup, double& esc, double& e0, int& kgroup,
            int& idbl);
void angcal(const int& irecip, const int& ip3, const int& ip4, double& esig, int& icmsv,
            int& nang, double& yang1, double& eproj, const int& iquiet, double& en3,
            const int& iinv, int& iover, const double& dekev, double& yfac, double& sigint);

// Reciprocal reaction (recipx): source-reaction energy and detailed-balance factor.
void timrev(const double& e0, double& esig, double& yf, const double& pin, const double& pout,
            const double& gfac);
void fnrcen(const double& e, double& erec);
// Share of the detailed-balance value that is the reaction's integrated cross section: 1/2 when
// the two particles the neutron produces (setup projectile and target) are the same nuclide,
// else 1. The per-angle cross sections count either particle and take the full value.
double identical_pair_factor();
