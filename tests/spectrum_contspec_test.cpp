// Whole contspec runs on the shipped tables, from the reaction choice to the spectrum file. The
// spectrum file is checked against the spectrum recomputed from the scratch file the same run
// wrote, so these runs check the post-processing end to end whatever the physics gave.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/fmt.h"
#include "harness.h"
#include "spectrum_model.h"

using namespace suite;

namespace {

using namespace spectrum_model;

std::map<std::string, std::string> tables(const std::string& leg, const std::string& stp) {
  std::map<std::string, std::string> f;
  for (const std::string& name : {std::string("setyie.tab"), std::string("mass.tab"), leg, stp})
    f[name] = source_file("data/" + name);
  return f;
}

bool has_line(const std::string& screen, const std::string& line) {
  for (const auto& l : lines_of(screen))
    if (l == line) return true;
  return false;
}

bool has_text(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// The end of every contspec run: the average line and the closing comment.
void expect_run_end(const RunResult& r, const std::string& legfile) {
  EXPECT_EQ(r.status, 0) << r.screen << r.errors;
  EXPECT_TRUE(has_text(r.screen, " AVERAGE neutron energy at")) << r.screen;
  EXPECT_TRUE(has_line(r.screen, " COMMENT: cross section and yield data depend on data base in file: " + legfile))
      << r.screen;
}

// The spectrum file of the run, against the spectrum recomputed from its scratch file.
void expect_spectrum(const RunResult& r, const std::string& name, const std::string& leg4, bool low_group,
                     int groups, double angle, const std::vector<std::string>& notes = {}) {
  ASSERT_TRUE(r.files.count("for001.dat"));
  ASSERT_TRUE(r.files.count(name)) << r.screen;
  const std::vector<Rec> recs = data_records(r.files.at("for001.dat"));
  ASSERT_GE(recs.size(), 2u);
  std::vector<Point> table;
  double exit_energy = 0;
  if (low_group) {
    std::vector<Rec> high, low;
    for (std::size_t i = 0; i < recs.size(); ++i) (i % 2 == 0 ? high : low).push_back(recs[i]);
    const Group gl = expected_group(low), gh = expected_group(high);
    table = gl.pts;
    table.insert(table.end(), gh.pts.rbegin(), gh.pts.rend());
    exit_energy = gh.exit_energy;
  } else {
    const Group g = expected_group(recs);
    table.assign(g.pts.rbegin(), g.pts.rend());
    exit_energy = g.exit_energy;
  }
  const Averages a = averages(table, groups);
  const std::string title =
      "!: " + leg4 + fstr("(F12.6,' MeV',F6.2,' deg, beam exits w/',F12.6,' MeV')", recs[0].eprj, angle, exit_energy);
  check_spectrum_file(r.files.at(name), table, title.substr(0, title.size() - 1), notes, a, groups == 2);
  EXPECT_TRUE(has_line(r.screen, "  Opens INPUT file: for001.dat"));
  EXPECT_TRUE(has_line(r.screen, "  Opens OUTPUT file:  " + name));
  EXPECT_TRUE(has_line(r.screen, title.substr(0, title.size() - 1)));
  EXPECT_EQ(has_line(r.screen, "  Low energy group seems to be present"), low_group);
}

std::size_t spectrum_files(const RunResult& r) {
  std::size_t n = 0;
  for (const auto& [name, text] : r.files)
    if (name.size() > 4 && name.substr(name.size() - 4) == ".spc") ++n;
  return n;
}

// T(d,n)4He in tritium gas, a 10 MeV deuteron beam, one angle at 0 deg: a single group.
TEST(SpectrumContspec, OneAngleAtZeroDegrees) {
  const RunResult r = run_program("contspec", tables("tdn.leg", "tdn-t2.stp"), "5\n10\n0.5,10\n1\n0\n\n");
  expect_run_end(r, "tdn.leg   ");
  expect_spectrum(r, "tdn.10.spc", "tdn.", false, 1, 0.0);
}

// H(t,n)3He, inverse kinematics on a proton target: the neutrons come in two groups at 0 deg;
// the one-angle dialogue adds the marker of the low-energy group.
TEST(SpectrumContspec, OneAngleWithLowEnergyGroup) {
  const RunResult r = run_program("contspec", tables("ptn.leg", "ptn-h2.stp"), "12\n4\n0.05,5\n1\n0\n\n");
  expect_run_end(r, "ptn.leg   ");
  expect_spectrum(r, "ptn.04.spc", "ptn.", true, 2, 0.0, {"!: NOTE: INVERSE reaction"});
  // Both groups are read: the table holds as many rows as data records.
  EXPECT_EQ(lines_of(r.files.at("ptn.04.spc")).size(), 1 + data_records(r.files.at("for001.dat")).size() + 8);
}

// 180 deg asks for centre-of-mass angles: one group, backwards in the laboratory.
TEST(SpectrumContspec, HundredEightyDegreesCentreOfMass) {
  const RunResult r = run_program("contspec", tables("tdn.leg", "tdn-t2.stp"), "5\n10\n0.5,10\n1\n180\n\n");
  expect_run_end(r, "tdn.leg   ");
  EXPECT_TRUE(has_line(r.screen, "  Input of 180 deg in the center-of-mass frame!"));
  ASSERT_TRUE(r.files.count("for001.dat"));
  const std::vector<Rec> recs = data_records(r.files.at("for001.dat"));
  ASSERT_FALSE(recs.empty());
  expect_spectrum(r, "tdn.10.spc", "tdn.", false, 1, recs[0].ang);
  EXPECT_TRUE(has_line(r.screen, "  If chosen angle is outside the double valued range above "));
}

// Two angles of an exothermic reaction, and three angles of any: no post-processing, but the
// run still ends with the average and the comment.
TEST(SpectrumContspec, SeveralAnglesWithoutPostProcessing) {
  for (const std::string& keys : {std::string("5\n10\n0.5,10\n2\n0\n10\n\n"), std::string("5\n10\n0.5,10\n3\n0\n10\n20\n\n")}) {
    const RunResult r = run_program("contspec", tables("tdn.leg", "tdn-t2.stp"), keys);
    expect_run_end(r, "tdn.leg   ");
    EXPECT_FALSE(has_text(r.screen, "Opens INPUT file")) << r.screen;
    EXPECT_EQ(spectrum_files(r), 0u);
  }
}

// Two angles of a reaction with two neutron groups are post-processed: the records alternate
// between the angles, which is an angle mismatch, and no spectrum file is written.
TEST(SpectrumContspec, TwoAnglesOfTwoGroupsMismatch) {
  const RunResult r = run_program("contspec", tables("ptn.leg", "ptn-h2.stp"), "12\n4\n0.05,5\n2\n0\n5\n\n");
  expect_run_end(r, "ptn.leg   ");
  EXPECT_TRUE(has_line(r.screen, "  Opens INPUT file: for001.dat")) << r.screen;
  EXPECT_TRUE(has_line(r.screen, " RETURN: ANGLE mismatch!!")) << r.screen;
  EXPECT_EQ(spectrum_files(r), 0u);
}

// A spacing of 1E308 overflowed the neutron count of the scratch records ("Infinity"), and the
// post-processing then stopped calling for001.dat damaged. The answer is refused, the next one
// taken, and the run ends with its spectrum.
TEST(SpectrumContspec, HugeSpacingIsAskedAgain) {
  const RunResult r = run_program("contspec", tables("tdn.leg", "tdn-t2.stp"), "5\n0.5\n1.E308\n0.5,5\n1\n0\n\n");
  expect_run_end(r, "tdn.leg   ");
  EXPECT_TRUE(has_line(r.screen, " Neutron energy spacing must be smaller than the maximum neutron energy,   15.8274 MeV"))
      << r.screen;
  EXPECT_FALSE(has_text(r.screen, "I/O ERROR")) << r.screen;
  EXPECT_EQ(spectrum_files(r), 1u);
}

}  // namespace
