// Whole monoprod and monoprev runs through every path of the energy dialogue: a single beam
// energy with its full listing block, step and tabulated series, neutron-energy series, the
// refusals below threshold, a series that runs down through the threshold, thick targets with
// their yields, and inverse kinematics. Expected values come from closed-form kinematics, the
// fixture tables (scenario_fixture.h) and the yield formula worked out in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/fmt.h"
#include "harness.h"
#include "prompts.h"
#include "scenario_fixture.h"

using namespace suite;

namespace {

using namespace scen;

const std::string kStopped = " Stopped because of BLANK energy INPUT";
const std::string kReaction = "T(p,n)3He                           ";  // A36

std::string comment(const std::string& leg) {
  return " COMMENT: cross section and yield data depend on data base in file: " + leg;
}

double zero_degree(const cf::Reaction& r, double t) {
  return static_cast<double>(cf::kinetic(cf::p3_at_lab_angle(r, t, 0, true), r.m3));
}

const char* const kMono[] = {"monoprod", "monoprev"};

}  // namespace

// One beam energy, one angle: the whole screen after the mass-table line, and the whole listing.
TEST(ScenarioEnergy, SingleBeamEnergyWholeScreenAndListing) {
  const double t = 3.0;
  const double thr = static_cast<double>(cf::threshold(kTpn)) + 1e-6;
  const double top = static_cast<double>(cf::double_valued_end(kTpn)) - 2.1e-6;
  // Total CM energy W = sqrt(s), projectile momentum in the CM frame p m2 / W.
  const double w = static_cast<double>(std::sqrt(cf::s_of(kTpn, t)));
  const double pin = static_cast<double>(cf::plab(kTpn, t)) * kT / w;
  const Line l0 = at_lab(kTpn, t, 0, true, sigma_tpn);
  for (const std::string prog : kMono) {
    SCOPED_TRACE(prog);
    const RunResult r = run_program(prog, files(), "1\n3\n\n1\n0\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::vector<std::string> want = {
        " NEUTRONS from the REACTION " + kReaction, "",
        rec("(' Between ',F10.6,' and ',F10.6,' MeV LAB cross sections ','are double valued')", thr, top),
        "", prompt::energy, "", prompt::step1, prompt::step2, prompt::count, prompt::one, "", prompt::energy, "", kStopped,
        comment("tpn.leg   ")};
    EXPECT_EQ(after_mass_line(r.screen), want);
    const std::vector<std::string> listing = lines_of(r.files.at("for002.dat"));
    const std::vector<std::string> want_listing = {
        "1NEUTRONS FROM THE REACTION " + kReaction, "", "",
        " INCIDENT LAB ENERGY    3.000000 INT. CROSS SECT.= 3.76991E+02 mb",  // 4 pi 30 mb
        rec("(' Total energy=',F11.5,1X,'MeV,Momentum of projectile=',F11.4,',Q=',F11.7)", w, pin,
             kP + kT - kN - kHe3),
        "", "        LABORATORY SYSTEM          CENTER-OF-MASS",
        "     ANGLE     CROSS    ENERGY     ANGLE     CROSS",
        "              SECTION                       SECTION", "",
        rec("(F11.2,F10.3,F10.5,F10.2,F10.3)", l0.thlab, l0.sglab, l0.elab, l0.thcm, l0.sigcm)};
    EXPECT_EQ(listing, want_listing);
  }
}

// Step series: the order in each program, one energy for a step without count or an empty
// answer; the 0-degree neutron energies are the closed-form ones.
TEST(ScenarioEnergy, StepSeries) {
  struct Case {
    const char* prog;
    std::string start, steps;
    std::vector<double> energies;
  };
  const Case cases[] = {
      {"monoprod", "3", "-0.5,3", {3.0, 2.5, 2.0}}, {"monoprev", "3", "-0.5,3", {3.0, 2.5, 2.0}},
      {"monoprod", "3", "0.5,3", {4.0, 3.5, 3.0}},  {"monoprev", "3", "0.5,3", {3.0, 3.5, 4.0}},
      {"monoprod", "3", "0.5", {3.0}},              {"monoprev", "3", "", {3.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prog) + " " + c.start + " / " + c.steps);
    const RunResult r = run_program(c.prog, files(), "1\n" + c.start + "\n" + c.steps + "\n1\n0\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string& listing = r.files.at("for002.dat");
    EXPECT_EQ(values_after(listing, " INCIDENT LAB ENERGY"), c.energies);
    const std::vector<std::string> lines = number_lines(listing);
    ASSERT_EQ(lines.size(), c.energies.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_NEAR(field(lines[i], 21, 10), zero_degree(kTpn, c.energies[i]), 6e-6);
    // The angle dialogue runs once per energy answer.
    std::size_t prompts = 0;
    for (const std::string& l : lines_of(r.screen)) prompts += l == prompt::count;
    EXPECT_EQ(prompts, 1u);
  }
}

// The tabulated-energy option runs through the table's energies (1 to 10 MeV in steps of 0.5),
// in both programs in the same order; neutron-energy limits are converted first.
TEST(ScenarioEnergy, TabulatedEnergies) {
  std::vector<double> from_neutrons;  // table energies between the beams of 3 and 5 MeV neutrons
  const double lo = projectile_for(kTpn, 3.0), hi = projectile_for(kTpn, 5.0);
  ASSERT_NEAR(lo, 3.7787, 1e-3);
  for (double e = 1.0; e <= 10.0; e += 0.5)
    if (e >= lo && e <= hi) from_neutrons.push_back(e);
  ASSERT_FALSE(from_neutrons.empty());
  struct Case {
    std::string start, steps;
    std::vector<double> energies;
  };
  const Case cases[] = {
      {"8.2", "10,-2", {8.5, 9.0, 9.5, 10.0}},      // first table energy at or above the start
      {"8", "20,-2", {8.0, 8.5, 9.0, 9.5, 10.0}},   // a maximum beyond the table stops at its end
      {"9", "0.6,-2", {9.0, 9.5}},                   // a maximum below the start is an increment
      {"-3", "5,-2", from_neutrons},
  };
  for (const std::string prog : kMono) {
    for (const Case& c : cases) {
      SCOPED_TRACE(prog + " " + c.start + " / " + c.steps);
      const RunResult r = run_program(prog, files(), "1\n" + c.start + "\n" + c.steps + "\n1\n0\n\n");
      EXPECT_EQ(r.status, 0) << r.screen;
      const std::vector<double> got = values_after(r.files.at("for002.dat"), " INCIDENT LAB ENERGY");
      ASSERT_EQ(got.size(), c.energies.size()) << r.files.at("for002.dat");
      for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.energies[i], 1e-9);
    }
  }
}

// A thin-target series in neutron energy: the 0-degree neutron energies are reached within the
// bisection tolerance, at the closed-form beam energies.
TEST(ScenarioEnergy, NeutronEnergySeries) {
  for (const std::string prog : kMono) {
    SCOPED_TRACE(prog);
    const RunResult r = run_program(prog, files(), "1\n-3\n-0.5,3\n1\n0\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string& listing = r.files.at("for002.dat");
    const std::vector<double> beams = values_after(listing, " INCIDENT LAB ENERGY");
    const std::vector<std::string> lines = number_lines(listing);
    ASSERT_EQ(beams.size(), 3u) << listing;
    ASSERT_EQ(lines.size(), 3u);
    const double en[] = {3.0, 2.5, 2.0};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(field(lines[static_cast<std::size_t>(i)], 21, 10), en[i], 6e-6 + 5e-7 * en[i]);
      EXPECT_NEAR(beams[static_cast<std::size_t>(i)], projectile_for(kTpn, en[i]), 4e-6);
    }
  }
}

// Refusals: a neutron energy below the one at threshold, beam energies at or below the
// threshold. Nothing reaches the listing.
TEST(ScenarioEnergy, InaccessibleAndBelowThreshold) {
  const double thr = static_cast<double>(cf::threshold(kTpn)) + 1e-6;
  ASSERT_GT(zero_degree(kTpn, static_cast<double>(cf::threshold(kTpn))), 0.01);
  for (const std::string prog : kMono) {
    SCOPED_TRACE(prog);
    const RunResult r = run_program(prog, files(), "1\n-0.01\n\n1.0\n0\n1.0189\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::vector<std::string> want = {
        prompt::energy, "", prompt::step1, prompt::step2,
        " PROJ. energy to get   0.0100 MeV NEUTRONS at 0 deg is NOT accessible,",
        rec("(' Below THRESHOLD of: ',F9.5,' MeV')", thr), "", prompt::energy, "",
        rec("(' Redo input! Input energy of ',F10.6,' below threshold of',F10.6)", 1.0, thr), "",
        prompt::energy, "",
        rec("(' Redo input! Input energy of ',F10.6,' below threshold of',F10.6)", 0.0, thr), "",
        prompt::energy, "",
        rec("(' Redo input! Input energy of ',F10.6,' below threshold of',F10.6)", 1.0189, thr), "",
        prompt::energy, "", kStopped};
    EXPECT_TRUE(has_run(lines_of(r.screen), want)) << r.screen;
    EXPECT_EQ(r.files.at("for002.dat").find("INCIDENT"), std::string::npos);
  }
}

// A downward step series that crosses the threshold: the first energy below it is reported
// (screen and listing) and ends the series.
TEST(ScenarioEnergy, StepSeriesDownThroughThreshold) {
  const double thr = static_cast<double>(cf::threshold(kTpn)) + 1e-6;
  const std::vector<std::string> below = {
      " Projctl. energy of  1.000000 MeV with energy of EXC. state=   0.0000 MeV",
      rec("(' below THRESHOLD of',F10.6,' MeV')", thr)};
  for (const std::string prog : kMono) {
    SCOPED_TRACE(prog);
    const RunResult r = run_program(prog, files(), "1\n1.2\n-0.1,5\n1\n0\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string& listing = r.files.at("for002.dat");
    EXPECT_EQ(values_after(listing, " INCIDENT LAB ENERGY"), (std::vector<double>{1.2, 1.1}));
    const std::vector<std::string> l = lines_of(listing);
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(l.end() - 2, l.end()), below);
    EXPECT_TRUE(has_run(lines_of(r.screen), below)) << r.screen;
    const std::vector<std::string> lines = number_lines(listing);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(field(lines[1], 21, 10), zero_degree(kTpn, 1.1), 6e-4 * zero_degree(kTpn, 1.1));
  }
}

namespace {

// Yield factor of the fixture's stopping table for a proton at ep on tritium: the table is
// entered at 2.9945 ep and S = 100 et^-0.5 exactly.
double yield_factor(double ep, double dekev) {
  return 3.7301 * dekev / (100.0 / std::sqrt(2.9945 * ep));
}

const std::vector<std::string> kThickHeader = {
    "     ANGLE     CROSS    ENERGY     ANGLE     CROSS     neutrons/(sr*pC) for a 10",
    "              SECTION                       SECTION    keV neutron energy spread",
    "     DEGREE     mb/sr       MeV    DEGREE     mb/sr    at 0 D due to energy loss"};

}  // namespace

// Thick target, series in neutron energy at 0 degrees: thickness, yield factor, yields, the
// integral yield of each step and the trapezoid sums over the series.
TEST(ScenarioEnergy, ThickTargetNeutronSeriesAtZeroDegrees) {
  const double en[] = {3.0, 2.5, 2.0};
  double y[3], yi[3], dek[3], ep[3];
  for (int i = 0; i < 3; ++i) {
    ep[i] = projectile_for(kTpn, en[i]);
    dek[i] = 1000 * (projectile_for(kTpn, en[i] + 0.01) - ep[i]);
    const double yf = yield_factor(ep[i], dek[i]);
    y[i] = at_lab(kTpn, ep[i], 0, true, sigma_tpn).sglab * yf;
    yi[i] = 4 * std::numbers::pi * 30 * yf;
  }
  // Steps of 0.5 MeV are 50 widths of 10 keV.
  const double yield = 50 * (y[0] / 2 + y[1] + y[2] / 2), total = 50 * (yi[0] / 2 + yi[1] + yi[2] / 2);
  for (const std::string prog : kMono) {
    SCOPED_TRACE(prog);
    const RunResult r = run_program(prog, files(), "-1\n-3\n-0.5,3\n1\n0\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string& listing = r.files.at("for002.dat");
    const std::vector<std::string> l = lines_of(listing);
    EXPECT_TRUE(has_run(l, kThickHeader)) << listing;
    const std::vector<double> beams = values_after(listing, " INCIDENT LAB ENERGY");
    const std::vector<double> integral = values_after(listing, " INTEGRAL YIELD with a 10 keV SPREAD at 0 Deg=");
    std::vector<double> thickness;
    for (const std::string& s : l)
      if (s.rfind("        LABORATORY SYSTEM          CENTER-OF-MASS ", 0) == 0 && s.size() == 80u &&
          s.substr(59) == " keV target thickness")
        thickness.push_back(std::stod(s.substr(50, 9)));
    const std::vector<std::string> lines = number_lines(listing);
    ASSERT_EQ(beams.size(), 3u) << listing;
    ASSERT_EQ(integral.size(), 3u);
    ASSERT_EQ(thickness.size(), 3u);
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(en[i]);
      EXPECT_NEAR(beams[i], ep[i], 4e-6);
      EXPECT_NEAR(thickness[i], dek[i], 1.2e-3 * dek[i]);
      EXPECT_NEAR(integral[i], yi[i], 1.5e-3 * yi[i]);
      ASSERT_EQ(lines[i].size(), 71u);
      EXPECT_EQ(lines[i].substr(51, 10), std::string(10, ' '));
      EXPECT_NEAR(field(lines[i], 61, 10), y[i], 1.5e-3 * y[i]);
    }
    const std::string ys = " YIELD at   0.0 deg integrated over neutron energies=", ts = " abs. TOTAL neutron output=";
    for (const std::string& text : {r.screen, listing}) {
      const std::vector<double> a = values_after(text, ys), b = values_after(text, ts);
      ASSERT_EQ(a.size(), 1u) << text;
      ASSERT_EQ(b.size(), 1u);
      EXPECT_NEAR(a[0], yield, 1.5e-3 * yield);
      EXPECT_NEAR(b[0], total, 1.5e-3 * total);
    }
    const std::vector<std::string> sl = lines_of(r.screen);
    std::size_t k = 0;
    while (k < sl.size() && sl[k].rfind(ys, 0) != 0) ++k;
    ASSERT_LT(k + 1, sl.size());
    EXPECT_EQ(sl[k].size(), ys.size() + 10 + 12);
    EXPECT_EQ(sl[k].substr(sl[k].size() - 12), " n per sr.pC");
    EXPECT_EQ(sl[k + 1].substr(ts.size() + 10), " neutrons per pC");
    EXPECT_EQ(r.screen.find("might be too small"), std::string::npos);
  }
}

// Thick target at a first angle of 30 degrees: the yield at the angle is not meaningful, so only
// the TOTAL line and the two warnings (worded per program) are written.
TEST(ScenarioEnergy, ThickTargetAtThirtyDegreesWarns) {
  for (const std::string prog : kMono) {
    SCOPED_TRACE(prog);
    const RunResult r = run_program(prog, files(), "-1\n-3\n-0.5,3\n1\n30\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::vector<std::string> sl = lines_of(r.screen);
    std::size_t k = 0;
    while (k < sl.size() && sl[k].rfind(" abs. TOTAL neutron output=", 0) != 0) ++k;
    ASSERT_LT(k + 2, sl.size()) << r.screen;
    EXPECT_EQ(sl[k + 1], prog == "monoprod" ? "  If chosen angle outside dbl valued range above value "
                                            : "  If chosen angle is outside double valued range above value ");
    EXPECT_EQ(sl[k + 2], "  might be too small!");
    EXPECT_EQ(r.screen.find(" YIELD at"), std::string::npos);
    EXPECT_EQ(r.files.at("for002.dat").find(" YIELD at"), std::string::npos);
    EXPECT_EQ(values_after(r.files.at("for002.dat"), " abs. TOTAL neutron output=").size(), 1u);
  }
}

// Thick target with a series of beam energies: each point gets its own thickness; no point
// enters the yield sums, so no YIELD or TOTAL line is written.
TEST(ScenarioEnergy, ThickTargetBeamEnergySeries) {
  struct Case {
    const char* prog;
    std::vector<double> energies;
  };
  for (const Case& c : {Case{"monoprod", {3.5, 3.0}}, Case{"monoprev", {3.0, 3.5}}}) {
    SCOPED_TRACE(c.prog);
    const RunResult r = run_program(c.prog, files(), "-1\n3\n0.5,2\n1\n0\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string& listing = r.files.at("for002.dat");
    const std::vector<double> beams = values_after(listing, " INCIDENT LAB ENERGY");
    ASSERT_EQ(beams.size(), 2u) << listing;
    const std::vector<std::string> lines = number_lines(listing);
    ASSERT_EQ(lines.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      // The point is evaluated at the beam energy found back from its 0-degree neutron energy.
      EXPECT_NEAR(beams[i], c.energies[i], 4e-6);
      const double en = zero_degree(kTpn, c.energies[i]);
      const double dek = 1000 * (projectile_for(kTpn, en + 0.01) - projectile_for(kTpn, en));
      const double y = at_lab(kTpn, beams[i], 0, true, sigma_tpn).sglab * yield_factor(beams[i], dek);
      EXPECT_NEAR(field(lines[i], 61, 10), y, 1.5e-3 * y);
    }
    EXPECT_EQ(r.screen.find("YIELD at"), std::string::npos);
    EXPECT_EQ(r.screen.find("TOTAL neutron output"), std::string::npos);
  }
}

// Exothermic D(d,n)3He: no threshold test (a low energy is accepted at once), isotropic 50 mb/sr.
// Inverse kinematics H(t,n)3He: the table is entered at the proton energy of the same velocity,
// announced on the screen, and at the mirrored centre-of-mass angle.
TEST(ScenarioEnergy, ExothermicAndInverseKinematics) {
  for (const std::string prog : kMono) {
    SCOPED_TRACE(prog);
    auto iso = [](R) { return 50.0; };
    RunResult r = run_program(prog, files(), "4\n0.3\n\n2\n0\n90\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.screen.find("threshold"), std::string::npos);
    std::vector<std::string> lines = number_lines(r.files.at("for002.dat"));
    ASSERT_EQ(lines.size(), 2u) << r.files.at("for002.dat");
    EXPECT_NE(r.files.at("for002.dat").find(" INCIDENT LAB ENERGY    0.300000 INT. CROSS SECT.= 6.28319E+02 mb"),
              std::string::npos);
    // 0.3 MeV lies below the table (1 to 10 MeV): the out-of-range warning.
    EXPECT_NE(r.screen.find(" ! Energy out of range of LEGENDRE table, check validity\n"), std::string::npos);
    for (std::size_t i = 0; i < 2; ++i) {
      const Line w = at_lab(kDdn, 0.3, i == 0 ? 0 : 90, true, iso);
      EXPECT_NEAR(field(lines[i], 21, 10), w.elab, 6e-6);
      EXPECT_NEAR(field(lines[i], 11, 10), w.sglab, 0.0006 + 2e-5 * w.sglab);
      EXPECT_NEAR(field(lines[i], 31, 10), w.thcm, 0.0052);
    }

    r = run_program(prog, files(), "3\n6\n\n-2\n30\n150\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find(rec("(' Looks for ',F10.5,' MeV in LEGENDRE table')", 6.0 * kP / kT)),
              std::string::npos) << r.screen;
    lines = number_lines(r.files.at("for002.dat"));
    ASSERT_EQ(lines.size(), 2u) << r.files.at("for002.dat");
    for (std::size_t i = 0; i < 2; ++i) {
      const double thc = i == 0 ? 30 : 150;
      const Line w = at_cm(kPtn, 6, thc, [](R a) { return sigma_tpn(180 - a); });
      SCOPED_TRACE(lines[i]);
      EXPECT_NEAR(field(lines[i], 0, 11), w.thlab, 0.0052);
      if (w.elab >= 1) EXPECT_NEAR(field(lines[i], 21, 10), w.elab, 6e-6);
      else EXPECT_NEAR(field(lines[i], 21, 10), w.elab, 6e-4 * w.elab);
      EXPECT_NEAR(field(lines[i], 31, 10), thc, 0.0051);
      EXPECT_NEAR(field(lines[i], 41, 10), 30 - 20 * std::cos(thc * std::numbers::pi / 180), 0.0006);
      EXPECT_NEAR(field(lines[i], 11, 10), w.sglab, 0.0006 + 2e-5 * w.sglab);
    }
  }
}

// A tabulated range that the table cannot serve stops the run with a screen line written as it
// stands (one leading blank, not a list-directed record) and the stop text, the listing closed.
TEST(ScenarioEnergy, TabulatedRangeStopsWithItsLineAsItStands) {
  const struct {
    const char* keys;
    const char* line;
    const char* stop;
  } cases[] = {
      // 10 keV neutrons at 0 degrees lie below what T(p,n)3He gives at its threshold
      {"1\n-0.01\n0.02,-2\n", " Neutron energy limits could not be converted into projectile values",
       " ERROR in PROJECTILE energy"},
      {"1\n25\n30,-2\n", " Desired energies Outside LEGENDRE tables", " NO cross section DATA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult r = run_program("monoprod", files(), c.keys);
    EXPECT_EQ(r.status, 1) << r.screen;
    const std::vector<std::string> screen = lines_of(r.screen);
    ASSERT_GE(screen.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(screen.end() - 2, screen.end()),
              (std::vector<std::string>{c.line, c.stop}));
    EXPECT_EQ(r.files.count("for002.dat"), 1u);
  }
}
