// nsrun's listing reader on small fixtures: listing lines made with the programs' own
// formatter (common/fmt.h) and layouts, among them fields too wide for their columns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/fmt.h"
#include "output/layouts.h"
#include "nsrun/listing.h"
#include "nsrun/products.h"
#include "temp_dir.h"

using namespace suite;

namespace fs = std::filesystem;
using namespace nsrun;

namespace {

// A monoprod listing block of one energy with the given angle lines (laboratory angle, laboratory
// and centre-of-mass cross sections, neutron energy, centre-of-mass angle).
std::string mono_block(double e, const std::vector<std::array<double, 5>>& lines) {
  using namespace layouts;
  std::string s = fstr(kMonoReaction, std::string("T(p,n)3He   T2 gas                  "));
  s += fstr(kMonoIncident, e, 432.0) + fstr(kMonoTotal, 3748.69211, 45.9288, -0.763755);
  s += fstr(kMonoHead1) + fstr(kMonoHead2) + fstr(kMonoHead3);
  for (const auto& l : lines) {
    const int k = (l[3] >= 1.0 ? 0 : 2) + (l[2] >= 0.1 ? 0 : 1);
    s += fstr(kMonoAngle[k], l[0], l[1], l[3], l[4], l[2]);
  }
  return s;
}

}  // namespace

TEST(NsrunListing, AsteriskFieldsAreEmptyAndNoted) {
  TempDir d;
  // A laboratory cross section of 12 million mb/sr does not fit F10.3.
  std::ofstream(d.path / "for002.dat")
      << mono_block(2.0, {{0, 1.2e7, 29.912, 1.20263, 0}, {90, 36.513, 41.566, 0.4252, 118.53}});
  const Results r = read_results(Prog::monoprod, d.path.string(), false, "");
  ASSERT_EQ(r.results.rows.size(), 2u);
  const auto x = static_cast<std::size_t>(r.results.col("xs_lab_mb_sr"));
  EXPECT_TRUE(r.results.rows[0].cells[x].stars);
  EXPECT_TRUE(r.results.rows[0].cells[x].empty());
  EXPECT_EQ(r.results.rows[1].cells[x].text, "36.513");
  write_csv(d.path.string(), r);
  std::istringstream csv(slurp(d.path / "results.csv"));
  std::string head, first, second;
  std::getline(csv, head);
  std::getline(csv, first);
  std::getline(csv, second);
  EXPECT_EQ(head, "energy_MeV,angle_lab_deg,xs_lab_mb_sr,neutron_energy_MeV,angle_cm_deg,"
                  "xs_cm_mb_sr,branch,notes");
  EXPECT_EQ(first.substr(0, first.find(",\"")),
            "2.000000,0.00,,1.20263,0.00,29.912,high,xs_lab_mb_sr printed as asterisks (value "
            "too wide for its field)");
  EXPECT_EQ(second, "2.000000,90.00,36.513,4.252E-01,118.53,41.566,high,");
}

TEST(NsrunListing, AnUnknownLineIsAnErrorNamingIt) {
  TempDir d;
  std::ofstream(d.path / "for002.dat")
      << mono_block(2.0, {{0, 65.33, 29.912, 1.20263, 0}}) << "  a line of another layout\n";
  try {
    read_results(Prog::monoprod, d.path.string(), false, "");
    FAIL() << "no error";
  } catch (const ListingError& e) {
    EXPECT_NE(e.message.find("for002.dat line 12"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("a line of another layout"), std::string::npos) << e.message;
  }
}
