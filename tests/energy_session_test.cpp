// Whole monoprod and monoprev sessions on T(p,n)3He from small fixture tables of our own:
// energy order of a step series, the 0-degree neutron energies against closed-form
// kinematics, neutron-energy answers (reachable and not), the thick-target thickness, and the
// way every session ends.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/kinematics_closed_form.h"
#include "tests/masses.h"
#include "tests/xsdata_fixture.h"

using namespace suite;

namespace {

constexpr double kMp = mass::p, kMt = mass::t, kMn = mass::n, kMhe3 = mass::he3;

const char* const kSetup =
    "     0\n"
    " ID   REACTION\n"
    "    1   T(p,n)3He\n"
    "        tpn.leg    tpn.sp\n"
    "          1   3   1   1    0.0000\n"
    "        1.00000\n"
    " 1000\n";

const std::string kMass = "   1\n" + mass::line(0, 1, 0.5, kMn) + mass::line(1, 1, 0.5, kMp) +
                          mass::line(1, 3, 0.5, kMt) + mass::line(2, 3, 0.5, kMhe3);

// Isotropic 50 mb/sr from 1.1 to 10 MeV.
std::string legendre_table() {
  std::vector<TabRow> rows;
  for (double e : {1.1, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0}) rows.push_back({e, 50.0, {1.0}});
  return table_text(1.1, 10.0, -1, -1, rows);
}

// Stopping power falling as a power law between 1 and 20 MeV (triton-scale energies).
const char* const kStopping = "       2\n1.0 20.0\n100.0 30.0\n";

std::map<std::string, std::string> fixture() {
  return {{"setyie.tab", kSetup},
          {"mass.tab", kMass},
          {"tpn.leg", legendre_table()},
          {"tpn.sp", kStopping}};
}

// Closed-form laboratory energy of the neutron at 0 degrees for protons of energy t.
double zero_degree_energy(double t) {
  return cf::zero_degree_energy(t, kMp, kMt, kMn, kMhe3);
}
// Proton energy for a wanted 0-degree neutron energy (bisection on the closed form).
double proton_energy_for(double en) {
  double lo = static_cast<double>(cf::threshold({kMp, kMt, kMn, kMhe3})), hi = 40;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (zero_degree_energy(mid) < en ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// The angle lines of the listing (the lines of numbers only): laboratory angle, cross
// section, neutron energy, ...
std::vector<std::vector<double>> angle_lines(const std::string& listing) {
  std::vector<std::vector<double>> out;
  for (const std::string& l : lines_of(listing)) {
    if (l.find_first_of("0123456789") == std::string::npos) continue;
    if (l.find_first_not_of(" 0123456789.E+-") != std::string::npos) continue;
    std::vector<double> v;  // F11.2, then fields of 10 columns
    for (std::size_t at = 0; at < l.size(); at += (at == 0 ? 11 : 10)) {
      const std::string f = l.substr(at, at == 0 ? 11 : 10);
      if (f.find_first_not_of(' ') != std::string::npos) v.push_back(std::stod(f));
    }
    out.push_back(v);
  }
  return out;
}

const std::string kEnd =
    " Stopped because of BLANK energy INPUT\n"
    " COMMENT: cross section and yield data depend on data base in file: tpn.leg   \n";

// A step series of beam energies with one angle of 0 degrees: monoprod runs it from the top
// down, monoprev from the bottom up; the neutron energies are the closed-form ones.
TEST(EnergySession, StepSeriesInBothPrograms) {
  struct Case {
    const char* prog;
    std::vector<double> energies;
  };
  for (const Case& c : {Case{"monoprod", {4.0, 3.5, 3.0}}, Case{"monoprev", {3.0, 3.5, 4.0}}}) {
    SCOPED_TRACE(c.prog);
    const RunResult r = run_program(c.prog, fixture(), "1\n3\n0.5,3\n1\n0\n\n");
    EXPECT_EQ(r.status, 0) << r.screen << r.errors;
    ASSERT_GE(r.screen.size(), kEnd.size());
    EXPECT_EQ(r.screen.substr(r.screen.size() - kEnd.size()), kEnd);
    const std::string& listing = r.files.at("for002.dat");
    const std::vector<double> beams = values_after(listing, " INCIDENT LAB ENERGY");
    ASSERT_EQ(beams.size(), c.energies.size()) << listing;
    const auto lines = angle_lines(listing);
    ASSERT_EQ(lines.size(), c.energies.size()) << listing;
    for (std::size_t i = 0; i < beams.size(); ++i) {
      EXPECT_DOUBLE_EQ(beams[i], c.energies[i]);
      EXPECT_NEAR(lines[i].at(2), zero_degree_energy(c.energies[i]), 6e-6);  // F10.5
    }
  }
}

// A wanted 0-degree neutron energy of 2.5 MeV is reached (F10.5 in the listing); 0.01 MeV is
// below the neutron of the threshold energy and is refused.
TEST(EnergySession, NeutronEnergyAnswers) {
  const RunResult r = run_program("monoprod", fixture(), "1\n-2.5\n\n1\n0\n-0.01\n\n\n");
  EXPECT_EQ(r.status, 0) << r.screen << r.errors;
  const std::string& listing = r.files.at("for002.dat");
  const auto lines = angle_lines(listing);
  ASSERT_EQ(lines.size(), 1u) << listing;
  EXPECT_NEAR(lines[0].at(2), 2.5, 6e-6);
  const std::vector<double> beams = values_after(listing, " INCIDENT LAB ENERGY");
  ASSERT_EQ(beams.size(), 1u);
  // The search stops within 5e-7 (relative) of the wanted neutron energy: through dEp/dEn that
  // bounds the beam energy, and F12.6 adds 5e-7.
  const double slope = (proton_energy_for(2.5 + 1e-3) - proton_energy_for(2.5 - 1e-3)) / 2e-3;
  EXPECT_NEAR(beams[0], proton_energy_for(2.5), 5e-7 * 2.5 * slope + 5e-7);
  EXPECT_NE(r.screen.find(" PROJ. energy to get   0.0100 MeV NEUTRONS at 0 deg is NOT "
                          "accessible,\n Below THRESHOLD of:   1.01898 MeV\n"),
            std::string::npos)
      << r.screen;
  EXPECT_EQ(r.screen.substr(r.screen.size() - kEnd.size()), kEnd);
}

// Thick target (negative ID): each neutron energy of the series gets the thickness that
// spreads the 0-degree neutron energy by 10 keV; the series is integrated.
TEST(EnergySession, ThickTargetSeries) {
  const RunResult r = run_program("monoprod", fixture(), "-1\n-3\n-0.5,3\n1\n0\n\n");
  EXPECT_EQ(r.status, 0) << r.screen << r.errors;
  const std::string& listing = r.files.at("for002.dat");
  std::vector<double> thickness;
  for (const std::string& l : lines_of(listing)) {
    const auto at = l.find(" keV target thickness");
    if (at != std::string::npos) thickness.push_back(std::stod(l.substr(at - 9, 9)));
  }
  ASSERT_EQ(thickness.size(), 3u) << listing;
  const double wanted[] = {3.0, 2.5, 2.0};
  for (int i = 0; i < 3; ++i) {
    const double kev = 1000 * (proton_energy_for(wanted[i] + 0.01) - proton_energy_for(wanted[i]));
    EXPECT_NEAR(thickness[i], kev, 0.0006 * kev) << wanted[i];  // E9.3
  }
  EXPECT_NE(r.screen.find(" YIELD at   0.0 deg integrated over neutron energies="),
            std::string::npos);
  EXPECT_NE(r.screen.find(" abs. TOTAL neutron output="), std::string::npos);
  EXPECT_EQ(r.screen.substr(r.screen.size() - kEnd.size()), kEnd);
}

// recipx computes no yields: the reaction of a negative ID is the one of the positive ID, with
// the same listing, and no thickness or yield lines.
TEST(EnergySession, RecipxNegativeIdAsPositive) {
  std::map<std::string, std::string> files = fixture();
  files["setrec.tab"] = kSetup;
  const RunResult pos = run_program("recipx", files, "1\n2\n1\n0\n\n");
  const RunResult neg = run_program("recipx", files, "-1\n2\n1\n0\n\n");
  EXPECT_EQ(pos.status, 0) << pos.screen << pos.errors;
  EXPECT_EQ(neg.status, 0) << neg.screen << neg.errors;
  EXPECT_EQ(neg.files.at("for002.dat"), pos.files.at("for002.dat"));
  EXPECT_EQ(neg.screen, pos.screen);
  EXPECT_NE(pos.files.at("for002.dat").find(" INCIDENT LAB ENERGY  2.0000000"), std::string::npos);
  EXPECT_EQ(neg.screen.find("YIELD"), std::string::npos);
  // The stopping-power table is not needed, so it is not read either.
  files.erase("tpn.sp");
  const RunResult nostop = run_program("recipx", files, "-1\n2\n1\n0\n\n");
  EXPECT_EQ(nostop.status, 0) << nostop.screen;
  EXPECT_EQ(nostop.files.at("for002.dat"), pos.files.at("for002.dat"));
}

}  // namespace
