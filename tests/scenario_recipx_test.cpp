// Whole recipx runs: reciprocal reactions of an endothermic source reaction (3He(n,p)T from
// T(p,n)3He), of an exothermic one (3He(n,d)D from D(d,n)3He, with its own threshold) and of an
// inverse-kinematics entry (3He(n,t)H from H(t,n)3He), for neutron energies including 0.
// Expected values: closed-form kinematics of n + 3He -> C + D, the source energy of equal
// invariant mass s = (mn + m3He)^2 + 2 m3He En, i.e. T = (s - (m1 + m2)^2) / (2 m2), and detailed
// balance sigma_rec = sigma_src (g1 g2 / (g3 g4)) (p12 / p34)^2 with p the CM momenta.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "common/fmt.h"
#include "harness.h"
#include "scenario_fixture.h"

using namespace suite;

namespace {

using namespace scen;

const std::string kPrompt = " Incoming NEUTRON energy in MeV or <enter> for END: ";

struct Source {
  double m1, m2;  // source projectile and target in normal kinematics (the table's projectile)
  double g;       // g1 g2 / (g3 g4)
};

// Source energy of equal invariant mass for a neutron of energy en on 3He.
double source_energy(const Source& s, double en) {
  const double inv = (kN + kHe3) * (kN + kHe3) + 2 * kHe3 * en;
  return (inv - (s.m1 + s.m2) * (s.m1 + s.m2)) / (2 * s.m2);
}

// The printed source energy (F11.7) reproduces the invariant mass of the neutron channel within
// the 3e-7 MeV at which the iteration stops, plus the rounding of the printed digit.
void expect_source_energy(double printed, const Source& s, double en) {
  const double w_star = std::sqrt((kN + kHe3) * (kN + kHe3) + 2 * kHe3 * en);
  const double w = std::sqrt((s.m1 + s.m2) * (s.m1 + s.m2) + 2 * s.m2 * printed);
  EXPECT_NEAR(w, w_star, 3e-7 + 5e-8 * s.m2 / w) << "source energy " << printed << ", closed form "
                                                 << source_energy(s, en);
}

// The lines of the listing after the column header.
std::vector<std::string> angle_lines(const std::string& listing) {
  std::vector<std::string> l = lines_of(listing), out;
  bool on = false;
  for (const std::string& s : l) {
    if (s.rfind("  ANGLE   ANGLE", 0) == 0) { on = true; continue; }
    if (s.rfind("1REACTION", 0) == 0) on = false;
    if (on) out.push_back(s);
  }
  return out;
}

// The expected angle line: C observed at laboratory angle th (high branch), D its partner.
std::string expected_line(const cf::Reaction& rr, double en, double th, double yfac, double (*sigma)(R)) {
  const Line c = at_lab(rr, en, th, true, sigma);
  const double thc = c.thcm * std::numbers::pi / 180;
  const double j3 = static_cast<double>(cf::jacobian(rr, en, thc));
  // D leaves at the opposite CM angle: the same reaction with C and D exchanged, at 180 - thcm.
  const cf::Reaction rd{rr.m1, rr.m2, rr.m4, rr.m3};
  const Line d = at_cm(rd, en, 180 - c.thcm, sigma);
  const double j4 = static_cast<double>(cf::jacobian(rd, en, std::numbers::pi - thc));
  const double sig3 = yfac * c.sigcm / std::fabs(j3), sig4 = yfac * c.sigcm / std::fabs(j4);
  return rec("(F7.2,2X,F6.2,F9.3,F9.4,F9.4,4X,F6.2,F9.3,F9.4,F9.4)", c.thcm, c.thlab, c.elab, j3, sig3,
             d.thlab, d.elab, j4, sig4);
}

// Fields of a recipx line as numbers (fixed columns).
std::vector<double> fields_of(const std::string& l) {
  const std::size_t at[][2] = {{0, 7}, {9, 6}, {15, 9}, {24, 9}, {33, 9}, {46, 6}, {52, 9}, {61, 9}, {70, 9}};
  std::vector<double> v;
  for (const auto& f : at)
    if (f[0] < l.size()) v.push_back(std::stod(l.substr(f[0], f[1])));
  return v;
}

// Line against line, field by field, within one unit of the last decimal (the closed form and
// the program differ only by rounding).
void expect_same_fields(const std::string& got, const std::string& want) {
  SCOPED_TRACE("got  '" + got + "'\nwant '" + want + "'");
  ASSERT_EQ(got.size(), want.size());
  const std::vector<double> g = fields_of(got), w = fields_of(want);
  const double unit[] = {0.01, 0.01, 0.001, 0.0001, 0.0001, 0.01, 0.001, 0.0001, 0.0001};
  for (std::size_t k = 0; k < g.size(); ++k) EXPECT_NEAR(g[k], w[k], unit[k] * 1.01) << "field " << k + 1;
}

double sigma_iso(R) { return 50.0; }

// The source energy and the integrated cross section of the PROJ. ENERGY line (F11.7, then F11.6
// or E11.5).
struct ProjLine {
  double esig = -1, integral = -1;
};
ProjLine proj_line(const std::string& listing) {
  const std::string head = " PROJ. ENERGY FOR RECIPR. REACTION:";
  for (const std::string& l : lines_of(listing))
    if (l.rfind(head, 0) == 0 && l.size() == head.size() + 45 &&
        l.substr(head.size() + 11, 23) == " INTEGR. CROSS SECTION:")
      return {std::stod(l.substr(head.size(), 11)), std::stod(l.substr(head.size() + 34))};
  return {};
}

}  // namespace

// 3He(n,p)T from T(p,n)3He at 1 MeV: the whole listing block, column by column.
TEST(ScenarioRecipx, ExothermicReciprocalListingBlock) {
  const double en = 1.0;
  const cf::Reaction rr{kN, kHe3, kP, kT};
  const Source src{kP, kT, 1.0};  // all four spins 1/2
  const double s = static_cast<double>(cf::s_of(rr, en)), w = std::sqrt(s);
  const double plab = static_cast<double>(cf::plab(rr, en));
  const double p34 = plab * kHe3 / w, p12 = static_cast<double>(cf::pcm_out(rr, en));
  const double yfac = src.g * (p12 / p34) * (p12 / p34);
  const double etot = en + kN + kHe3, beta = plab / etot, gam = etot / w;
  auto e_cm = [&](double a, double b) { return (s + a * a - b * b) / (2 * w); };
  const double e3 = e_cm(kP, kT), e4 = e_cm(kT, kP);
  const RunResult r = run_program("recipx", files(), "1\n1\n1\n45\n\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  const std::vector<std::string> want = {
      "1REACTION T(p,n)3He                           ",
      "",
      " REST MASSES: INCIDENT   939.5654205  CALCULATED Q=     0.7637550",
      "                TARGET  2808.3915282",
      "                     C   938.2720745",
      "                     D  2808.9211192",
      rec("(' INCIDENT LAB ENERGY',F11.7,3X,'INCIDENT LAB MOMENTUM',F10.4)", en, plab),
      "PROJ",
      " Center of Mass Parameters:",
      rec("(' TOTAL ENERGY',F11.5,1X,'BETA(C.M.)',F6.4,1X,'GAMMA(C.M.)',F7.4,1X,'S=',1P,E14.6)", w, beta, gam, s),
      rec("(' PART A:TOT EN',F11.5,' MOM',F11.5)", e_cm(kN, kHe3), p34),
      rec("(' PART B:TOT EN',F11.5,' MOM',F11.5)", e_cm(kHe3, kN), p34),
      rec("(' PART C:TOT EN',F11.5,' MOM',F11.5,' BETA',F8.4,' GAM',F7.4,' MQ',F9.3)", e3, p12, p12 / e3,
          e3 / kP, p12 / kP),
      rec("(' PART D:TOT EN',F11.5,' MOM',F11.5,' BETA',F8.4,' GAM',F7.4,' MQ',F9.3)", e4, p12, p12 / e4,
          e4 / kT, p12 / kT),
      "",
      " PARTICLE C:                                  PARTICLE D:",
      "    CM      LAB  KINETIC    SOLID labCROSS       LAB  KINETIC    SOLID labCROSS",
      "  ANGLE   ANGLE   ENERGY    ANGLE  SECTION     ANGLE   ENERGY    ANGLE  SECTION"};
  std::vector<std::string> got = lines_of(r.files.at("for002.dat"));
  ASSERT_EQ(got.size(), want.size() + 1) << r.files.at("for002.dat");
  expect_same_fields(got.back(), expected_line(rr, en, 45, yfac, sigma_tpn));
  got.pop_back();
  const ProjLine pl = proj_line(r.files.at("for002.dat"));
  expect_source_energy(pl.esig, src, en);
  EXPECT_NEAR(pl.integral, 4 * std::numbers::pi * 30 * yfac, 1.5e-6);
  ASSERT_EQ(got[7].substr(0, 46), rec("(' PROJ. ENERGY FOR RECIPR. REACTION:',F11.7)", pl.esig));
  got[7] = "PROJ";
  EXPECT_EQ(got, want);
  const std::vector<std::string> screen = lines_of(r.screen);
  EXPECT_TRUE(has_run(screen, {"", rec("(' The CROSS SECTIONS were calculated by using ',F11.7,' MeV proj. energy ')", pl.esig),
                               "", kPrompt, " Stopped because of BLANK energy INPUT"}))
      << r.screen;
}

// A neutron energy of 0 is taken as 1e-12 MeV: the source energy is the source threshold, the
// reciprocal cross section grows as 1/p34^2 (printed in the E form above 1000).
TEST(ScenarioRecipx, ZeroNeutronEnergy) {
  const cf::Reaction rr{kN, kHe3, kP, kT};
  const double en = 1e-12;
  const double w = static_cast<double>(std::sqrt(cf::s_of(rr, en)));
  const double p34 = static_cast<double>(cf::plab(rr, en)) * kHe3 / w;
  const double p12 = static_cast<double>(cf::pcm_out(rr, en));
  const double yfac = (p12 / p34) * (p12 / p34);
  for (const std::string typed : {"0", "-0", "0.0000000000"}) {
    SCOPED_TRACE(typed);
    const RunResult r = run_program("recipx", files(), "1\n" + typed + "\n1\n0\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string& listing = r.files.at("for002.dat");
    EXPECT_NE(listing.find(" INCIDENT LAB ENERGY  0.0000000   INCIDENT LAB MOMENTUM    0.0000\n"), std::string::npos)
        << listing;
    const std::string head = " PROJ. ENERGY FOR RECIPR. REACTION:";
    const std::vector<std::string> l = lines_of(listing);
    std::size_t k = 0;
    while (k < l.size() && l[k].rfind(head, 0) != 0) ++k;
    ASSERT_LT(k, l.size());
    ASSERT_EQ(l[k].size(), head.size() + 11 + 23 + 11);
    expect_source_energy(std::stod(l[k].substr(head.size(), 11)), Source{kP, kT, 1.0}, en);
    const std::string integral = l[k].substr(l[k].size() - 11);
    EXPECT_EQ(integral[7], 'E') << integral;
    EXPECT_NEAR(std::stod(integral), 4 * std::numbers::pi * 30 * yfac, 1e-4 * 4 * std::numbers::pi * 30 * yfac);
    const std::vector<std::string> lines = angle_lines(listing);
    ASSERT_EQ(lines.size(), 1u);
    // sig3 above 1000: both cross sections in the E9.3 form; at rest the CM and lab frames agree.
    const double sig = yfac * 50;  // sigma_tpn(0) = 50
    ASSERT_EQ(lines[0].size(), 79u);
    EXPECT_EQ(lines[0].substr(0, 33), "   0.00    0.00" + rec("(F9.3)", static_cast<double>(cf::kinetic(p12, kP))) +
                                          "   1.0000");
    EXPECT_NEAR(std::stod(lines[0].substr(33, 9)), sig, 1e-3 * sig);
    EXPECT_EQ(lines[0].substr(42, 10), "    180.00");
  }
}

// 3He(n,d)D from D(d,n)3He: the reciprocal reaction has a threshold; below it the energy is
// reported and nothing else is written; above it the spin factor is (3 x 3)/(2 x 2). The two
// deuterons are identical: the reaction's integrated cross section is half the integral of the
// per-angle deuteron cross sections, which keep the full detailed-balance value.
TEST(ScenarioRecipx, EndothermicReciprocal) {
  const cf::Reaction rr{kN, kHe3, kD, kD};
  const Source src{kD, kD, 9.0 / 4.0};
  const double thr = static_cast<double>(cf::threshold(rr));
  ASSERT_NEAR(thr, 4.3644, 1e-4);
  const RunResult r = run_program("recipx", files(), "4\n2\n6\n1\n30\n\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  const std::vector<std::string> below = {
      " Projctl. energy of  2.000000 MeV with energy of EXC. state=   0.0000 MeV",
      rec("(' below THRESHOLD of',F10.6,' MeV')", thr + 1e-6)};  // the threshold carries 1e-6 MeV
  EXPECT_TRUE(has_run(lines_of(r.screen), below)) << r.screen;
  const std::vector<std::string> l = lines_of(r.files.at("for002.dat"));
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 2), below);
  // 6 MeV: source energy, integrated and laboratory cross sections.
  const double en = 6.0, w = static_cast<double>(std::sqrt(cf::s_of(rr, en)));
  const double p34 = static_cast<double>(cf::plab(rr, en)) * kHe3 / w, p12 = static_cast<double>(cf::pcm_out(rr, en));
  const double yfac = src.g * (p12 / p34) * (p12 / p34);
  const ProjLine pl = proj_line(r.files.at("for002.dat"));
  expect_source_energy(pl.esig, src, en);
  EXPECT_NEAR(pl.integral, 0.5 * 4 * std::numbers::pi * 50 * yfac, 1.5e-6);
  const std::vector<std::string> lines = angle_lines(r.files.at("for002.dat"));
  ASSERT_EQ(lines.size(), 1u);
  expect_same_fields(lines[0], expected_line(rr, en, 30, yfac, sigma_iso));
}

// The D(d,n)3He table holds the reaction cross section of its own identical-particle entrance
// channel: monoprod gives it as it stands (4 pi 50 mb, 50 mb/sr in the centre of mass), and only
// recipx's integrated value of the reverse reaction carries the factor 1/2 (above).
TEST(ScenarioRecipx, IdenticalDeuteronsTakeTheFactorOnce) {
  const RunResult r = run_program("monoprod", files(), "4\n2\n\n1\n0\n\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  const std::string& listing = r.files.at("for002.dat");
  EXPECT_NE(listing.find(" INCIDENT LAB ENERGY    2.000000 INT. CROSS SECT.= 6.28319E+02 mb\n"),
            std::string::npos) << listing;
  const std::vector<std::string> lines = number_lines(listing);
  ASSERT_EQ(lines.size(), 1u) << listing;
  EXPECT_EQ(lines[0].substr(41, 10), "    50.000");
}

// 3He(n,t)H from the inverse entry H(t,n)3He: the table (in proton energies of T(p,n)3He) is
// entered at the proton energy of equal invariant mass, announced on the screen, and at the
// mirrored angle; the triton is particle C.
TEST(ScenarioRecipx, InverseKinematicsEntry) {
  const cf::Reaction rr{kN, kHe3, kT, kP};
  const Source src{kP, kT, 1.0};
  const double en = 2.0, w = static_cast<double>(std::sqrt(cf::s_of(rr, en)));
  const double p34 = static_cast<double>(cf::plab(rr, en)) * kHe3 / w, p12 = static_cast<double>(cf::pcm_out(rr, en));
  const double yfac = (p12 / p34) * (p12 / p34), esig = source_energy(src, en);
  const RunResult r = run_program("recipx", files(), "3\n2\n1\n30\n\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find(rec("(' Looks for ',F10.5,' MeV in LEGENDRE table')", esig) + "\n"), std::string::npos)
      << r.screen;  // F10.5: the iteration's 5e-7 MeV stays below the last digit here
  const std::string& listing = r.files.at("for002.dat");
  EXPECT_NE(listing.find("                     C  2808.9211192\n                     D   938.2720745\n"),
            std::string::npos) << listing;
  const ProjLine pl = proj_line(listing);
  expect_source_energy(pl.esig, src, en);
  EXPECT_NEAR(pl.integral, 4 * std::numbers::pi * 30 * yfac, 1.5e-6);
  const std::vector<std::string> lines = angle_lines(listing);
  ASSERT_EQ(lines.size(), 1u);
  expect_same_fields(lines[0], expected_line(rr, en, 30, yfac, [](R a) { return sigma_tpn(180 - a); }));
}

// Each answer is one energy (no step prompt); the angle dialogue runs for every answer.
TEST(ScenarioRecipx, EveryAnswerIsOneEnergyWithItsOwnAngles) {
  const RunResult r = run_program("recipx", files(), "1\n1\n1\n0\n2\n2\n10\n20\n\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.screen.find("Energy steps OPTION"), std::string::npos);
  const std::string& listing = r.files.at("for002.dat");
  std::vector<double> e;
  for (const std::string& l : lines_of(listing))
    if (l.rfind(" INCIDENT LAB ENERGY", 0) == 0) e.push_back(std::stod(l.substr(20, 11)));
  EXPECT_EQ(e, (std::vector<double>{1.0, 2.0}));
  const std::vector<std::string> lines = angle_lines(listing);
  ASSERT_EQ(lines.size(), 3u) << listing;
  EXPECT_NEAR(std::stod(lines[1].substr(9, 6)), 10, 0.006);
  EXPECT_NEAR(std::stod(lines[2].substr(9, 6)), 20, 0.006);
}
