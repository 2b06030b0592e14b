#pragma once
// Relativistic two-body kinematics, emission cone, angle loop, reciprocal-reaction energy.
#include "common/records.h"

namespace suite {

// How far (1/MeV) 1/e may lie below blank.dblinv with e still inside the double-valued range:
// an energy up to about 5e-8 E^2 MeV above the upper end E still counts as inside.
inline constexpr double kDoubleValuedMargin = 5e-8;

// Whether the projectile energy e (MeV) lies in the double-valued range of the laboratory cross
// sections: 1/e + margin is not below blank.dblinv (so always where dblinv is 0, no finite end).
inline bool in_double_valued_range(double e) {
  return !(1 / e + kDoubleValuedMargin < blank.dblinv);
}

// Energy eproj: kinematics into allgdt, resn.etot, saved.relkin, then cone and allcal; writes en3,
// eproj (0: exit shut), iover, idbl, yang1, yfac, kstep, kgroup, blank.ang(1), outp.thlab(1).
void relkin(const int& irecip, const int& ip1, const int& ip2, const int& ip3, const int& ip4,
            double& yang1, double& eproj, const int& iquiet, double& en3, const int& iinv,
            int& iover, const double& dekev, double& yfac, int& kstep, const int& nosetup,
            int& kgroup, int& idbl);
// Lab kinematics of the partner particle 4 at angle i (recipx); writes resn.e4lab and
// outp2.p4lab(i), el4lab(i), th4lab(i), dom4(i) (dom4 not when the partner is at rest).
void partd(const int& i, const int& ip4, const double& e3tot, const double& y4, const double& xs);

// Emission cone and the two branches.
// The lab momentum parts of particles 3 and 4 at CM angle thc (rad), msq the squared rest energy
// of particle 3; writes y3, y4, xs and dom = dOmega_lab/dOmega_cm.
void rauwin(const double& thc, double& dom, const double& msq, double& y3, double& y4, double& xs);
// The emission cone of particle ip; writes blank.thmax and blank.thcmax (180: no cone).
void phimax(const int& ip);
// The CM angle of laboratory angle thin on its branch (thin is a CM angle when icm is 1); writes
// thin (folded onto the branch), thout, thc, y3, y4, xs.
void fndang(double& thin, double& thout, const int& icm, double& thc, double& y3, double& y4,
            double& xs, const int& ip);
// The lab angles of blank.ang inside the cone and their low-energy branch into outp.thlab when
// one lies outside; writes nang (0: none inside) and blank.ang at the cone edge (just inside).
void chkang(const double& e0, int& nang, const int& ip);

// Angle loop.
// Angle set-up of one energy (angle dialogue, cone, Legendre window, header), then angcal; writes
// kstep, kgroup, idbl, yang1, yfac, ausg.icm, masse (esig, sigint, yint, ang1, nstep), outp.thlab.
void allcal(const int& irecip, const int& ip3, const int& ip4, double& yang1,
            const double& eproj, const int& iquiet, double& en3, const int& iinv, int& iover,
            const double& dekev, double& yfac, int& kstep, const int& nosetup, const double& esc,
            const double& e0, int& kgroup, int& idbl);
// Every angle: kinematics, cross section at esig, listing lines; writes the per-angle arrays of
// outp (and outp2), blank.sigcm, blank.yld, ausg.icm, en3, yang1, iover, sigint; quiet: nang = 1.
void angcal(const int& irecip, const int& ip3, const int& ip4, const double& esig,
            const int& icmsv, int& nang, double& yang1, const double& eproj, const int& iquiet,
            double& en3, const int& iinv, int& iover, const double& dekev, const double& yfac,
            double& sigint);

// Reciprocal reaction (recipx): source-reaction energy and detailed-balance factor.
// recipx only: writes esig (source energy of e0, fnrcen) and yf = (pout / pin)^2 gfac.
void timrev(const double& e0, double& esig, double& yf, const double& pin, const double& pout,
            const double& gfac);
// The source-reaction projectile energy of the same invariant mass allgdt.wcm as neutron energy
// e (the start value); writes erec. An iteration that fails ends the run.
void fnrcen(const double& e, double& erec);
// Share of the detailed-balance value that is the reaction's integrated cross section: 1/2 when
// the two particles the neutron produces (setup projectile and target) are the same nuclide,
// else 1. The per-angle cross sections count either particle and take the full value.
double identical_pair_factor();

}  // namespace suite
