// recipx on the shipped tables: 3He(n,d)D, whose two outgoing deuterons are identical.
//
// Reference values: the 3He(n,d)D cross section from the D(d,n)3He evaluation (ENDF/B-VIII.1
// d-001_H_002, MF=3 MT=50, linear-linear between its points) by detailed balance with the
// identical-particle factor,
//   sigma(n 3He -> d d) = 1/2 (g_d^2 / (g_n g_3He)) (p_dd / p_n3He)^2 sigma(d d -> n 3He),
// at the deuteron energy of equal invariant mass, with the AME2020 nuclear rest energies of
// mass.tab (n 939.5654205, d 1875.6129288, 3He 2808.3915282 MeV); worked out by a short script
// from the evaluation's own points:
//   En  6 MeV: Ed  2.44895 MeV, sigma_ddn 104.549 mb -> 42.64 mb
//   En 10 MeV: Ed  8.43822 MeV, sigma_ddn  86.559 mb -> 72.94 mb
//   En 14 MeV: Ed 14.42750 MeV, sigma_ddn  71.654 mb -> 73.70 mb
// The distinguishable-particle formula gives twice these (85.27, 145.88, 147.41 mb).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "harness.h"

using namespace suite;

namespace {

bool have_shipped_data() {
  return std::filesystem::exists(std::filesystem::path(SUITE_SOURCE_DIR) / "data" / "setrec.tab");
}

// The integrated cross section of the PROJ. ENERGY line of the listing.
double integral_of(const std::string& listing) {
  const std::string head = "INTEGR. CROSS SECTION:";
  const std::size_t at = listing.find(head);
  return at == std::string::npos ? -1 : std::stod(listing.substr(at + head.size(), 11));
}

// Angle lines of recipx: CM angle, lab angle, energy, solid-angle ratio, cross section, ...
std::vector<std::vector<double>> angle_rows(const std::string& listing) {
  std::vector<std::vector<double>> rows;
  for (const std::string& l : lines_of(listing)) {
    if (l.size() != 79 || l.find_first_not_of(" 0123456789.-E+") != std::string::npos) continue;
    const std::size_t at[][2] = {{0, 7}, {9, 6}, {15, 9}, {24, 9}, {33, 9}};
    std::vector<double> r;
    for (const auto& f : at) r.push_back(std::stod(l.substr(f[0], f[1])));
    rows.push_back(r);
  }
  return rows;
}

}  // namespace

TEST(RecipxIdentical, IntegratedCrossSectionAgainstTheEvaluation) {
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  const struct {
    const char* en;
    double want;
  } cases[] = {{"6", 42.64}, {"10", 72.94}, {"14", 73.70}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.en);
    const RunResult r = run_program("recipx", shipped_data(), std::string("2\n") + c.en + "\n1\n30\n\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NEAR(integral_of(r.files.at("for002.dat")), c.want, 0.03 * c.want);
  }
}

// Either deuteron is seen at an angle: the per-angle cross sections, taken back to the centre of
// mass (cross section times the solid-angle ratio) and integrated over the sphere, count every
// reaction twice, so they give twice the printed reaction cross section.
TEST(RecipxIdentical, PerAngleDeuteronsIntegrateToTwiceTheReaction) {
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  const int n = 61;  // CM angles equally spaced in the cosine from 0 to 180 degrees
  const RunResult r =
      run_program("recipx", shipped_data(), "2\n10\n-" + std::to_string(n) + "\n\n2\n\n\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string& listing = r.files.at("for002.dat");
  const std::vector<std::vector<double>> rows = angle_rows(listing);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(n)) << listing;
  // Simpson's rule in the cosine of the CM angle.
  const double h = 2.0 / (n - 1);
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double w = (i == 0 || i == n - 1) ? 1 : (i % 2 ? 4 : 2);
    sum += w * rows[static_cast<std::size_t>(i)][4] * std::fabs(rows[static_cast<std::size_t>(i)][3]);
  }
  const double over_sphere = 2 * std::numbers::pi * sum * h / 3;
  const double reaction = integral_of(listing);
  EXPECT_NEAR(over_sphere, 2 * reaction, 0.01 * 2 * reaction);
}
