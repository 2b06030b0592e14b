// Relativistic two-body kinematics 1 + 2 -> 3 + 4 for one projectile energy (relkin), and the
// laboratory kinematics of the partner particle 4 at one angle (partd).
#include <cmath>
#include <iostream>

#include "common/fmt.h"
#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "common/saved.h"
#include "kinematics/kinematics.h"
#include "run/run.h"

namespace suite {

namespace {
// The cone line of the program being run; margin is the display margin in degrees.
void report_cone(const double& e0, const double& margin, int& idbl) {
  const double shown = blank.thmax - margin;
  if (is_program(Program::contspec)) {
    ++saved.relkin.cone_count;
    if (saved.relkin.cone_count == 1 && blank.thmax != 180.0) {
      write_record(std::cout, "(' Half opening angle of CONE at start energy is',F7.3,' degrees')", shown);
      idbl = 1;
    }
  } else if (is_program(Program::monoprev)) {
    if (blank.thmax != 180.0)
      write_record(std::cout, "(' Half opening angle of CONE is',F9.4,' degrees')", shown);
  } else {  // recipx, monoprod
    if (blank.thmax != 180.0)
      write_record(std::cout, "(' At',F9.3,' MeV half opening angle of CONE is',F7.3,' degrees')", e0,
                   shown);
  }
}
}  // namespace

void relkin(const int& irecip, const int& ip1, const int& ip2, const int& ip3, const int& ip4,
            double& yang1, double& eproj, const int& iquiet, double& en3, const int& iinv,
            int& iover, const double& dekev, double& yfac, int& kstep, const int& nosetup,
            int& kgroup, int& idbl) {
  const double m1 = blank.amass(ip1), m2 = blank.amass(ip2);
  const double m3 = blank.amass(ip3), m4 = blank.amass(ip4);

  // The kinematics use the energy as given; in inverse kinematics (outside recipx) the cross
  // sections are taken at the equivalent projectile energy of the mirrored reaction.
  saved.relkin.e0 = eproj;
  saved.relkin.esc = eproj;
  if (irecip != 1 && iinv == 1) saved.relkin.esc = saved.relkin.e0 * m2 / m1;

  blank.ang(1) = 0;
  outp.thlab(1) = 0;
  iover = 0;

  // Entrance channel.
  const double t = saved.relkin.e0;
  allgdt.plab = std::sqrt((2 * m1 + t) * t);
  const double e1 = std::sqrt(m1 * m1 + allgdt.plab * allgdt.plab);
  resn.etot = e1 + m2;
  allgdt.betacm = allgdt.plab / resn.etot;
  allgdt.gamcm = 1 / std::sqrt(1 - allgdt.betacm * allgdt.betacm);
  allgdt.wcm = resn.etot / allgdt.gamcm;

  // Threshold; within 1e-7 MeV below it the energy is evaluated as if at threshold.
  if (m3 > allgdt.wcm - m4 && !(std::fabs(allgdt.wcm - m4 - m3) < 1e-7)) {
    saved.relkin.below_count = 0;
    if (iquiet != 1) belthr(saved.relkin.e0, loss.ex_res, saved.relkin.below_count);
    en3 = 0;
    return;
  }

  allgdt.pincm = allgdt.gamcm * (allgdt.plab - allgdt.betacm * e1);
  allgdt.e1cm = allgdt.gamcm * (e1 - allgdt.betacm * allgdt.plab);
  allgdt.e2cm = allgdt.wcm - allgdt.e1cm;
  allgdt.scm = allgdt.wcm * allgdt.wcm;

  // Exit channel. An exit channel with no momentum at all (still closed after the rounding
  // allowance, or exactly at threshold, where particle 3 would rest in the CM frame and every
  // angle would divide by its zero velocity) is reported as below threshold.
  allgdt.e3cm = (allgdt.scm + m3 * m3 - m4 * m4) / (2 * allgdt.wcm);
  const double pout2 = allgdt.e3cm * allgdt.e3cm - m3 * m3;
  if (!(pout2 > 0)) {
    eproj = 0;
    if (iquiet != 1) belthr(saved.relkin.e0, loss.ex_res, saved.relkin.below_count);
    en3 = 0;
    return;
  }
  allgdt.poutcm = std::sqrt(pout2);
  allgdt.beta3cm = allgdt.poutcm / allgdt.e3cm;
  allgdt.e4cm = std::sqrt(m4 * m4 + allgdt.poutcm * allgdt.poutcm);
  allgdt.gam3cm = allgdt.e3cm / m3;
  allgdt.beta4cm = allgdt.poutcm / allgdt.e4cm;
  allgdt.gam4cm = allgdt.e4cm / m4;
  allgdt.bg3cm = allgdt.poutcm / m3;
  allgdt.bg4cm = allgdt.poutcm / m4;

  // Emission cone of particle 3 (endothermic reactions, normal evaluations only).
  if (allgdt.q_value < 0 && iquiet == 0) {
    phimax(ip3);
    const double f1 = allgdt.ethr > 1e-7 ? allgdt.ethr : 1.0;
    const double f2 = blank.dblinv > 1e-12 ? blank.dblinv : 1.0;
    double margin = 1e-4 * std::sqrt(1 / (f1 * f2));
    if (iinv == 1) margin += 5e-5;
    report_cone(saved.relkin.e0, margin, idbl);
  }

  allcal(irecip, ip3, ip4, yang1, eproj, iquiet, en3, iinv, iover, dekev, yfac, kstep, nosetup,
         saved.relkin.esc, saved.relkin.e0, kgroup, idbl);
}

void partd(const int& i, const int& ip4, const double& e3tot, const double& y4, const double& xs) {
  const double m4 = blank.amass(ip4);
  resn.e4lab = resn.etot - e3tot;
  const double e4 = resn.e4lab;
  double q = e4 * e4 - m4 * m4;
  if (e4 * e4 < m4 * m4) {
    write_list(std::cout, " ATTENTION: sqrt of negative value avoided");
    if (std::fabs(std::fabs(e4) / m4 - 1) < 1e-8) q = 0;
    if (q < 0) {
      write_list(std::cout, " Energy and mass of residual nucleus ", e4, m4);
      write_list(std::cout, " ATTENTION: negative value might be serious");
      q = -q;
    }
  }
  const double p4 = std::sqrt(q);
  outp2.p4lab(i) = p4 < 1e-12 ? 0.0 : p4;
  outp2.el4lab(i) = e4 - m4;
  if (y4 == 0) {
    outp2.th4lab(i) = 90;
  } else {
    outp2.th4lab(i) = std::atan(xs / y4) / blank.degrad;
    if (y4 < 0) outp2.th4lab(i) += 180;
  }
  const double p = outp2.p4lab(i);
  if (p != 0)
    outp2.dom4(i) = (allgdt.gamcm * allgdt.poutcm / p) *
                    (1 - allgdt.betacm * e4 * allgdt.poutcm * y4 / (p * p));
}

}  // namespace suite
