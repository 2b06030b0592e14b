// The one spectrum per angle made of the neutron groups: closed-form cases whose integrals and
// mean energies are worked by hand.
#include <gtest/gtest.h>

#include "nsrun/spectra.h"

using nsrun::Spectrum;

namespace {

bool strictly_rising(const Spectrum& s) {
  for (std::size_t i = 1; i < s.size(); ++i)
    if (!(s[i].first > s[i - 1].first)) return false;
  return true;
}

}  // namespace

TEST(NsrunSpectra, GroupsJoinedIntoOneRisingSpectrum) {
  struct Case {
    const char* what;
    Spectrum low, high;
    double integral;  // of the joined spectrum, by hand
    std::size_t points;
  };
  const std::vector<Case> cases = {
      // Side by side: joined point to point, the bridge 2..3 counts (1 + 1.5 + 2 = 4.5).
      {"side by side", {{1, 1}, {2, 1}}, {{3, 2}, {4, 2}}, 4.5, 4},
      // Overlap: added on one grid; the steps at 1.5 and 2 keep both integrals (0.5 ... 1 + 3).
      {"overlap", {{1, 1}, {2, 1}}, {{1.5, 2}, {3, 2}}, 4.0, 6},
      // A group listed in falling energy (backward angles) and a repeated point.
      {"falling", {}, {{3, 1}, {2, 1}, {2, 1}, {1, 1}}, 2.0, 3},
      // A group whose energy turns: 5,4,3 then 3.5,4 — both parts of the path add up; each piece
      // is 1 per MeV, so the integral is its energy span: 2 + 0.5.
      {"folded", {}, {{5, 1}, {4, 1}, {3, 1}, {3.5, 1}, {4, 1}}, 2.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Spectrum s = nsrun::join_groups(c.low, c.high);
    EXPECT_TRUE(strictly_rising(s));
    EXPECT_NEAR(nsrun::spectrum_yield(s), c.integral, 1e-6);
    if (c.points) {
      EXPECT_EQ(s.size(), c.points);
    }
    for (std::size_t i = 1; i + 1 < s.size(); ++i) EXPECT_GT(s[i].second, 0) << s[i].first;
  }
}

TEST(NsrunSpectra, MeanOfALinearDensityIsExact) {
  // f(E) = E on [0, 1]: mean = (1/3)/(1/2) = 2/3; f = 1 on [2, 4]: mean 3.
  EXPECT_NEAR(nsrun::spectrum_mean({{0, 0}, {1, 1}}), 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(nsrun::spectrum_mean({{2, 1}, {3, 1}, {4, 1}}), 3.0, 1e-15);
}
