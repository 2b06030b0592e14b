// Listing and scratch records of the three program layouts, column by column.
//
// The expected lines were written once by gfortran with the same record layouts and the same
// values (the laboratory cross sections computed there as |sigma_cm / ratio|, the yields as
// that times the yield factor), and are recorded here as text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "common/fieldin.h"
#include "common/io.h"
#include "common/records.h"
#include "harness.h"
#include "output/output.h"
#include "tests/masses.h"
#include "tests/program_for.h"

using namespace suite;

namespace {

// Fixture for the text comparisons. A test calls start, fills the shared records by hand in place
// of the kinematics, runs heaout and/or output, and then reads the file back as lines. The records
// are global, so what one call leaves in them is visible to the next.
struct Listing : ::testing::Test {
  TempDir dir;
  // Resets the shared records before opening the files, so values must be set after this call, not
  // before. A test may call it again for a second case; the line counts expected after such a
  // restart rely on the listing beginning empty.
  void start(Program p) {
    reset_state();
    open_output(listing, "for002.dat");
    if (p == Program::contspec) open_output(scratch, "for001.dat");
  }
  // Closes the files first so that buffered lines reach the disk. Nothing more can be written to
  // the listing or the scratch file afterwards without another start.
  std::vector<std::string> listing_lines() {
    close_files();
    return lines_of(dir.read("for002.dat"));
  }
  // Usable after listing_lines in the same test, since both close the files and then just read
  // from the directory. Needs a start for contspec, which is what opens for001.dat.
  std::vector<std::string> scratch_lines() {
    close_files();
    return lines_of(dir.read("for001.dat"));
  }
};

// Stores the solid-angle ratio in outp.sglab, where output expects to find it. For monoprod,
// output overwrites that slot with the laboratory cross section |sigcm / ratio|, so a second
// output call needs the angles set again; for recipx the ratio stays.
void set_angle(int i, double thlab, double ratio, double sigcm, double elab, double thcm) {
  outp.thlab(i) = thlab;
  outp.sglab(i) = ratio;
  blank.sigcm(i) = sigcm;
  outp.elab(i) = elab;
  outp.thcm(i) = thcm;
}

// ------------------------------------------------------------------------------ monoprod

void mono_energy() {
  char_.reaction = "T(p,n)3He                           ";
  masse.sigint = 123.456;
  allgdt.wcm = 3753.123456;
  allgdt.pincm = 68.12345;
  allgdt.q_value = -0.7637636;
}

TEST_F_FOR(Listing, MonoprodHeaderThickTarget, Program::monoprod) {
  start(Program::monoprod);
  mono_energy();
  // With this flag set, heaout puts the LEGENDRE warning both in the listing and on the screen,
  // which is why the screen is captured as well.
  ausg.legout = 1;
  ScreenCapture screen;
  // Arguments are the incident energy in MeV, the target thickness in keV and the yield factor.
  // The integral yield is 123.456 * 2.5e-3 = 0.30864, shown as 3.086E-01.
  heaout(2.5, 12.5, 2.5e-3);
  EXPECT_DOUBLE_EQ(masse.yint, 123.456 * 2.5e-3);
  const std::vector<std::string> want = {
      "1NEUTRONS FROM THE REACTION T(p,n)3He                           ",
      "",
      "",
      " INCIDENT LAB ENERGY    2.500000 INT. CROSS SECT.= 1.23456E+02 mb",
      " ! Energy out of range of LEGENDRE table, check validity",
      " INTEGRAL YIELD with a 10 keV SPREAD at 0 Deg=   3.086E-01 n/pC",
      " Total energy= 3753.12346 MeV,Momentum of projectile=    68.1235,Q= -0.7637636",
      "",
      "        LABORATORY SYSTEM          CENTER-OF-MASS 1.250E+01 keV target thickness",
      "     ANGLE     CROSS    ENERGY     ANGLE     CROSS     neutrons/(sr*pC) for a 10",
      "              SECTION                       SECTION    keV neutron energy spread",
      "     DEGREE     mb/sr       MeV    DEGREE     mb/sr    at 0 D due to energy loss",
      "",
  };
  EXPECT_EQ(listing_lines(), want);
  EXPECT_EQ(screen.str(), " ! Energy out of range of LEGENDRE table, check validity\n");
}

TEST_F_FOR(Listing, MonoprodHeaderThinTarget, Program::monoprev) {
  start(Program::monoprev);  // the earlier build shares the layout
  mono_energy();
  // A marker no yield could equal: if heaout computed a yield despite the zero thickness, this
  // would become 0.30864.
  masse.yint = -1;
  ScreenCapture screen;
  heaout(2.5, 0.0, 2.5e-3);
  EXPECT_EQ(masse.yint, -1);  // no yield without a target thickness
  const std::vector<std::string> want = {
      "1NEUTRONS FROM THE REACTION T(p,n)3He                           ",
      "",
      "",
      " INCIDENT LAB ENERGY    2.500000 INT. CROSS SECT.= 1.23456E+02 mb",
      " Total energy= 3753.12346 MeV,Momentum of projectile=    68.1235,Q= -0.7637636",
      "",
      "        LABORATORY SYSTEM          CENTER-OF-MASS",
      "     ANGLE     CROSS    ENERGY     ANGLE     CROSS",
      "              SECTION                       SECTION",
      "",
  };
  EXPECT_EQ(listing_lines(), want);
  EXPECT_EQ(screen.str(), "");
}

// Six angles covering the four layouts, the 1 MeV and 0.1 mb/sr boundaries, a low-energy-branch
// ratio and a laboratory cross section too wide for its field.
void mono_angles() {
  // Both cross sections and the energy in fixed point: 10.0 / 0.5 = 20 mb/sr at 3.2 MeV.
  set_angle(1, 0.0, 0.5, 10.0, 3.2, 0.0);
  // Exactly on both boundaries, which still count as fixed point. The centre-of-mass value decides
  // for both cross sections: the laboratory one is 0.1 / 2.0 = 0.05, below 0.1, and is
  // nevertheless printed as 0.050.
  set_angle(2, 12.5, 2.0, 0.1, 1.0, 14.12);
  // The reverse case: the laboratory value |0.05 / -0.25| = 0.2 is above 0.1 but goes to
  // scientific notation because the centre-of-mass value is below it. The negative ratio also
  // checks that the sign is dropped.
  set_angle(3, 30.25, -0.25, 0.05, 1.5, 160.5);
  set_angle(4, 45.0, 0.8, 5.0, 0.75, 50.5);
  set_angle(5, 150.75, 1.25, 0.001, 0.2, 155.0);
  // The laboratory value is 2e6 / 1e-3 = 2e9. The centre-of-mass value overflows too, since
  // 2000000.000 needs eleven characters in a field of ten. The yield, 2e9 * 3.5e-4 = 7e5, still
  // fits because it is in scientific notation.
  set_angle(6, 7.5, 1e-3, 2e6, 2.0, 8.25);
}

TEST_F_FOR(Listing, MonoprodAngleLinesWithYield, Program::monoprod) {
  start(Program::monoprod);
  mono_angles();
  // Copies of the inputs from mono_angles, to be kept in step with it. They are needed because
  // output replaces the ratios in outp.sglab before the checks below can use them.
  const double ratio[] = {0.5, 2.0, -0.25, 0.8, 1.25, 1e-3};
  const double sigcm[] = {10.0, 0.1, 0.05, 5.0, 0.001, 2e6};
  output(2.5, 12.5, 6, 3.5e-4);
  const std::vector<std::string> want = {
      "       0.00    20.000   3.20000      0.00    10.000           7.000E-03",
      "      12.50     0.050   1.00000     14.12     0.100           1.750E-05",
      "      30.25 2.000E-01   1.50000    160.50 5.000E-02           7.000E-05",
      "      45.00     6.250 7.500E-01     50.50     5.000           2.187E-03",
      "     150.75 8.000E-04 2.000E-01    155.00 1.000E-03           2.800E-07",
      "       7.50**********   2.00000      8.25**********           7.000E+05",
  };
  EXPECT_EQ(listing_lines(), want);
  for (int i = 1; i <= 6; ++i) {
    const double lab = std::fabs(sigcm[i - 1] / ratio[i - 1]);
    EXPECT_DOUBLE_EQ(outp.sglab(i), lab) << i;
    EXPECT_DOUBLE_EQ(blank.yld(i), lab * 3.5e-4) << i;
  }
}

TEST_F_FOR(Listing, MonoprodAngleLinesThinTargetEndAfterCentreOfMassCrossSection,
           Program::monoprod) {
  start(Program::monoprod);
  mono_angles();
  // Marker to show that output leaves the yield array alone when the thickness is zero.
  blank.yld(1) = -7;
  // Five angles, leaving out the sixth with its overflowing fields; the lines are those of the
  // thick-target test cut off before the yield column.
  output(2.5, 0.0, 5, 3.5e-4);
  const std::vector<std::string> want = {
      "       0.00    20.000   3.20000      0.00    10.000",
      "      12.50     0.050   1.00000     14.12     0.100",
      "      30.25 2.000E-01   1.50000    160.50 5.000E-02",
      "      45.00     6.250 7.500E-01     50.50     5.000",
      "     150.75 8.000E-04 2.000E-01    155.00 1.000E-03",
  };
  EXPECT_EQ(listing_lines(), want);
  EXPECT_EQ(blank.yld(1), -7);  // no yields without a target thickness
}

TEST_F_FOR(Listing, MonoprodEnergyReminderBeforeAngles45And95, Program::monoprod) {
  // One count just short of the first reminder, one between the two, and one that ends exactly on
  // the angle that triggers the second.
  for (int n : {44, 50, 95}) {
    SCOPED_TRACE(n);
    start(Program::monoprod);
    for (int i = 1; i <= n; ++i) set_angle(i, i, 1.0, 1.0, 2.0, i);
    output(2.5, 0.0, n, 1.0);
    const std::vector<std::string> got = listing_lines();
    std::vector<int> reminders;  // index (0-based) of each reminder line
    for (std::size_t k = 0; k < got.size(); ++k)
      if (got[k] == " INCIDENT LAB ENERGY    2.500") reminders.push_back(static_cast<int>(k));
    // an empty line and the reminder come before the 45th and the 95th angle line
    std::vector<int> want;
    if (n >= 45) want.push_back(44 + 1);
    // Before the 95th angle come 94 angle lines, the first empty line and reminder, and the second
    // empty line, so this reminder is at index 97.
    if (n >= 95) want.push_back(94 + 3);
    EXPECT_EQ(reminders, want);
    for (int k : reminders) EXPECT_EQ(got[static_cast<std::size_t>(k - 1)], "");
    // Each reminder adds two lines, itself and the empty one before it: 95 angles give 99 lines.
    EXPECT_EQ(got.size(), static_cast<std::size_t>(n) + 2 * want.size());
    if (n >= 45) {
      EXPECT_EQ(got[43], "      44.00     1.000   2.00000     44.00     1.000");
      EXPECT_EQ(got[46], "      45.00     1.000   2.00000     45.00     1.000");
    }
  }
}

// ------------------------------------------------------------------------------ contspec

TEST_F_FOR(Listing, ContspecHeaderLinesAndScratchRecords, Program::contspec) {
  start(Program::contspec);
  masse.sigint = 56.789;
  masse.enspac = 0.05;
  ausg.legout = 1;
  // Yield 12.5 / 0.4 * 2e-3 = 0.0625, the number that reappears in the listing, the scratch record
  // and the accumulators.
  set_angle(1, 0.0, 0.4, 12.5, 3.9876, 0.0);
  set_angle(2, 30.0, 0.9, 8.0, 3.5012, 33.0);
  {
    // Keeps the LEGENDRE warning off the test's own screen; its text is not compared here.
    ScreenCapture screen;
    heaout(4.75, 25.0, 2e-3);
    output(4.75, 25.0, 2, 2e-3);
  }
  EXPECT_DOUBLE_EQ(masse.yint, 56.789 * 2e-3);
  const std::vector<std::string> want = {
      " INCIDENT LAB ENERGY    4.750000 INT. CROSS SECT.= 5.67890E+01 mb",
      " ! Energy out of range of LEGENDRE table, check validity",
      "        LABORATORY SYSTEM                 2.500E+01 keV target thickness",
      "     ANGLE     CROSS    ENERGY                 neutrons/(sr*pC) for a 10",
      "              SECTION                          keV neutron energy spread",
      "     DEGREE     mb/sr       MeV                at 0 D due to energy loss",
      "      0.000 3.125E+01 3.9876E+00                              6.250E-02",
      "     30.000 8.889E+00 3.5012E+00                              1.778E-02",
  };
  EXPECT_EQ(listing_lines(), want);
  const std::vector<std::string> rec = scratch_lines();
  // One header record followed by one data record for each angle. The header carries the first
  // angle's energy and the incident energy, with zeros elsewhere.
  ASSERT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec[0], " 0.0000E+003.987600E+00 0.00000E+00 4.75000E+00 0.00E+00 0.00000E+00 0.00000E+00");
  // The sixth field is spacing * 100 * integrated cross section * yield factor: 0.05 * 100 *
  // 56.789 * 2e-3 = 0.56789. The first two fields touch without a blank, so a reader must split by
  // column width, not by spaces.
  EXPECT_EQ(rec[1], " 0.0000E+003.987600E+00 6.25000E-02 4.75000E+00 5.00E-02 5.67890E-01 5.67890E+01");

  // Read back with the record layout: the values written, to the digits the fields keep.
  struct Want { double ang, en, yld, ep, spac, wy, sig; };
  const Want w[] = {{0, 3.9876, 0, 4.75, 0, 0, 0},
                    {0, 3.9876, 12.5 / 0.4 * 2e-3, 4.75, 0.05, 0.05 * 100 * 56.789 * 2e-3, 56.789},
                    {30, 3.5012, 8.0 / 0.9 * 2e-3, 4.75, 0.05, 0.05 * 100 * 56.789 * 2e-3, 56.789}};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Starts from -1, a value no field holds, so that a field left unread fails its comparison.
    double f[7] = {-1, -1, -1, -1, -1, -1, -1};
    ASSERT_TRUE(read_fields(rec[k], "(E11.4,E12.6,2E12.5,E9.2,2E12.5)", f[0], f[1], f[2], f[3],
                            f[4], f[5], f[6]));
    // The tolerances follow the digits of each field. Where the expected value is zero, the
    // relative ones below become zero too and demand an exact match; the angle keeps an absolute
    // floor.
    EXPECT_NEAR(f[0], w[k].ang, 5e-4 * std::max(1.0, w[k].ang));
    EXPECT_NEAR(f[1], w[k].en, 5e-7 * w[k].en);
    EXPECT_NEAR(f[2], w[k].yld, 5e-6 * w[k].yld);
    EXPECT_NEAR(f[3], w[k].ep, 5e-6 * w[k].ep);
    EXPECT_NEAR(f[4], w[k].spac, 5e-3 * w[k].spac);
    EXPECT_NEAR(f[5], w[k].wy, 5e-6 * w[k].wy);
    EXPECT_NEAR(f[6], w[k].sig, 5e-6 * w[k].sig);
  }
  // Run accumulators from the first angle only.
  EXPECT_DOUBLE_EQ(old.wsum, 12.5 / 0.4 * 2e-3);
  // The energy sum is weighted with the yield: 0.0625 * 3.9876. Adding the 30 degree angle would
  // raise the weight sum from 0.0625 to about 0.0803.
  EXPECT_DOUBLE_EQ(old.esum, 12.5 / 0.4 * 2e-3 * 3.9876);
  EXPECT_EQ(old.nscan, 1.0);
}

TEST_F_FOR(Listing, ContspecZeroCrossSectionWritesLinesButNoDataRecords, Program::contspec) {
  start(Program::contspec);
  // First energy: integrated cross section 0 (thin target, no column header).
  masse.sigint = 0;
  // Zero centre-of-mass cross sections with a ratio of 1, so the division itself is harmless and
  // the zero integral is what is being tested.
  set_angle(1, 0.0, 1.0, 0.0, 2.5, 0.0);
  set_angle(2, 10.0, 1.0, 0.0, 2.4, 11.0);
  heaout(3.0, 0.0, 1e-3);
  output(3.0, 0.0, 2, 1e-3);
  // Second energy: a cross section, one angle.
  masse.sigint = 10.0;
  set_angle(1, 0.0, 0.5, 2.0, 2.0, 0.0);
  heaout(2.8, 0.0, 1e-3);
  output(2.8, 0.0, 1, 1e-3);
  // Has to come after the last output call and before listing_lines, which closes the scratch
  // file.
  write_scratch_end_records();

  const std::vector<std::string> lst = listing_lines();
  // Two lines of incident energy, two angles for the first energy and one for the second.
  ASSERT_EQ(lst.size(), 5u);
  EXPECT_EQ(lst[0], " INCIDENT LAB ENERGY    3.000000 INT. CROSS SECT.= 0.00000E+00 mb");
  EXPECT_EQ(lst[1].substr(0, 11), "      0.000");
  EXPECT_EQ(lst[3], " INCIDENT LAB ENERGY    2.800000 INT. CROSS SECT.= 1.00000E+01 mb");

  const std::vector<std::string> rec = scratch_lines();
  // header (from the first energy), one data record (second energy), two end records
  ASSERT_EQ(rec.size(), 4u);
  double f[7];
  ASSERT_TRUE(read_fields(rec[0], "(E11.4,E12.6,2E12.5,E9.2,2E12.5)", f[0], f[1], f[2], f[3],
                          f[4], f[5], f[6]));
  // The header still comes from the first energy, 2.5 MeV at 0 degrees and 3.0 MeV incident,
  // although that energy contributed no data record.
  EXPECT_DOUBLE_EQ(f[1], 2.5);
  EXPECT_DOUBLE_EQ(f[3], 3.0);
  ASSERT_TRUE(read_fields(rec[1], "(E11.4,E12.6,2E12.5,E9.2,2E12.5)", f[0], f[1], f[2], f[3],
                          f[4], f[5], f[6]));
  EXPECT_DOUBLE_EQ(f[1], 2.0);
  // 2.0 / 0.5 * 1e-3, the yield of the second energy's single angle.
  EXPECT_DOUBLE_EQ(f[2], 4e-3);
  EXPECT_DOUBLE_EQ(f[6], 10.0);
  // The end records are lines of blanks that read as all zeros.
  for (std::size_t k : {2u, 3u}) {
    EXPECT_EQ(rec[k], std::string(10, ' '));
    // Filled with ones so that the zeros must come from reading the blanks. The record is shorter
    // than the layout, and the columns past its end have to count as blank.
    double g[7] = {1, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(read_fields(rec[k], "(E11.4,E12.6,2E12.5,E9.2,2E12.5)", g[0], g[1], g[2], g[3],
                            g[4], g[5], g[6]));
    for (double v : g) EXPECT_EQ(v, 0.0);
  }
  // Both energies are counted, including the one without data records.
  EXPECT_EQ(old.nscan, 2.0);
}

// ------------------------------------------------------------------------------ recipx

void recip_energy() {
  char_.reaction = "3He(n,p)T";
  char_.reaction.resize(36, ' ');
  // The masses are stored in the order p, t, n, 3He, and ip1 to ip4 point into them. Incident is
  // amass(3) = n, target amass(4) = 3He, C amass(1) = p and D amass(2) = t, so a header that
  // ignored the indices would print the wrong masses.
  blank.amass(1) = mass::p;
  blank.amass(2) = mass::t;
  blank.amass(3) = mass::n;
  blank.amass(4) = mass::he3;
  masse.ip1 = 3;
  masse.ip2 = 4;
  masse.ip3 = 1;
  masse.ip4 = 2;
  allgdt.q_value = mass::n + mass::he3 - mass::p - mass::t;  // 0.7637550
  allgdt.plab = 30.6637;
  masse.esig = 1.4812345;
  masse.yint = 812.345678;
  allgdt.wcm = 3748.45678;
  allgdt.betacm = 0.0081234;
  allgdt.gamcm = 1.0000330;
  allgdt.scm = 3748.45678 * 3748.45678;
  // Plain numbers for the columns, not a solved kinematics: the two energies add up to 3748.17,
  // not to wcm. heaout prints what it finds here.
  allgdt.e1cm = 939.69;
  allgdt.e2cm = 2808.48;
  allgdt.pincm = 22.98765;
  allgdt.e3cm = 938.95;
  allgdt.poutcm = 35.7;
  allgdt.beta3cm = 0.038;
  allgdt.gam3cm = 1.00072;
  allgdt.bg3cm = 0.038049;
  allgdt.e4cm = 2809.15;
  allgdt.beta4cm = 0.0127;
  allgdt.gam4cm = 1.00008;
  allgdt.bg4cm = 0.01271;
}

// Column heading shared by the page header and the page breaks, beginning with an empty line.
const std::vector<std::string> kRecipColumns = {
    "",
    " PARTICLE C:                                  PARTICLE D:",
    "    CM      LAB  KINETIC    SOLID labCROSS       LAB  KINETIC    SOLID labCROSS",
    "  ANGLE   ANGLE   ENERGY    ANGLE  SECTION     ANGLE   ENERGY    ANGLE  SECTION",
};

TEST_F_FOR(Listing, RecipxHeader, Program::recipx) {
  start(Program::recipx);
  recip_energy();
  heaout(0.5, 0.0, 1.5);
  std::vector<std::string> want = {
      "1REACTION 3He(n,p)T                           ",
      "",
      " REST MASSES: INCIDENT   939.5654205  CALCULATED Q=     0.7637550",
      "                TARGET  2808.3915282",
      "                     C   938.2720745",
      "                     D  2808.9211192",
      " INCIDENT LAB ENERGY  0.5000000   INCIDENT LAB MOMENTUM   30.6637",
      " PROJ. ENERGY FOR RECIPR. REACTION:  1.4812345 INTEGR. CROSS SECTION: 812.345678",
      " Center of Mass Parameters:",
      " TOTAL ENERGY 3748.45678 BETA(C.M.)0.0081 GAMMA(C.M.) 1.0000 S=  1.405093E+07",
      " PART A:TOT EN  939.69000 MOM   22.98765",
      " PART B:TOT EN 2808.48000 MOM   22.98765",
      " PART C:TOT EN  938.95000 MOM   35.70000 BETA  0.0380 GAM 1.0007 MQ    0.038",
      " PART D:TOT EN 2809.15000 MOM   35.70000 BETA  0.0127 GAM 1.0001 MQ    0.013",
  };
  want.insert(want.end(), kRecipColumns.begin(), kRecipColumns.end());
  EXPECT_EQ(listing_lines(), want);

  // An integrated cross section of 1000 mb or more goes to scientific notation.
  start(Program::recipx);
  recip_energy();
  masse.yint = 5234.56789;
  heaout(0.5, 0.0, 1.5);
  EXPECT_EQ(listing_lines()[7],
            " PROJ. ENERGY FOR RECIPR. REACTION:  1.4812345 INTEGR. CROSS SECTION:5.23457E+03");
}

// Second particle of the same angle index. dom4 is its solid-angle ratio, by which the partner's
// laboratory cross section is divided.
void set_partner(int i, double th4, double el4, double dom4, double p4) {
  outp2.th4lab(i) = th4;
  outp2.el4lab(i) = el4;
  outp2.dom4(i) = dom4;
  outp2.p4lab(i) = p4;
}

TEST_F_FOR(Listing, RecipxAngleLinesInTheirThreeForms, Program::recipx) {
  start(Program::recipx);
  // yfac 1.5, sigma_cm 20 mb/sr: lab cross sections 1.5*20/|ratio|
  set_angle(1, 9.5, 0.8, 20.0, 1.234, 10.0);
  set_partner(1, 170.25, 0.123, 1.6, 12.0);
  set_angle(2, 19.1, 0.02, 20.0, 1.2, 20.0);  // 1500 mb/sr: scientific notation
  // The partner's 30 / 1.7 = 17.65 would fit in fixed point but follows C into scientific
  // notation.
  set_partner(2, 160.5, 0.15, 1.7, 11.0);
  set_angle(3, 28.7, -0.9, 20.0, 1.1, 30.0);  // partner at rest: seven fields
  // Energy and momentum are both zero. The ratio 5.0 is set on purpose: neither it nor a cross
  // section may appear on the line.
  set_partner(3, 90.0, 0.0, 5.0, 0.0);
  output(0.5, 0.0, 3, 1.5);
  const std::vector<std::string> want = {
      "  10.00    9.50    1.234   0.8000  37.5000    170.25    0.123   1.6000  18.7500",
      "  20.00   19.10    1.200   0.02001.500E+03    160.50    0.150   1.70001.765E+01",
      "  30.00   28.70    1.100  -0.9000  33.3333     90.00    0.000",
  };
  EXPECT_EQ(listing_lines(), want);
  // The ratios stay as the angle loop left them.
  EXPECT_EQ(outp.sglab(2), 0.02);
  EXPECT_EQ(outp.sglab(3), -0.9);
}

TEST_F_FOR(Listing, RecipxPageBreakAfterFortyAngles, Program::recipx) {
  // The break comes before angle 41, not after angle 40, so 40 angles give no break, 41 give one
  // and 81 give two.
  for (int n : {40, 41, 81}) {
    SCOPED_TRACE(n);
    start(Program::recipx);
    recip_energy();
    for (int i = 1; i <= n; ++i) {
      set_angle(i, i, 1.0, 1.0, 1.0, i);
      set_partner(i, 90.0, 0.1, 1.0, 1.0);
    }
    output(0.5, 0.0, n, 1.0);
    const std::vector<std::string> got = listing_lines();
    std::vector<std::string> page = {
        "1", " INCIDENT LAB ENERGY  0.5000000   INCIDENT LAB MOMENTUM   30.6637"};
    page.insert(page.end(), kRecipColumns.begin(), kRecipColumns.end());
    const std::size_t breaks = static_cast<std::size_t>((n - 1) / 40);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(n) + breaks * page.size());
    for (std::size_t b = 1; b <= breaks; ++b) {
      // With a block of six lines, the second break starts at 40 * 2 + 6 = 86; index 85 then holds
      // angle 80 and index 92 angle 81.
      const std::size_t at = 40 * b + (b - 1) * page.size();  // after 40*b angle lines
      EXPECT_EQ(std::vector<std::string>(got.begin() + static_cast<long>(at),
                                         got.begin() + static_cast<long>(at + page.size())),
                page);
      EXPECT_EQ(got[at - 1].substr(0, 7), "  " + std::to_string(40 * b) + ".00");
      EXPECT_EQ(got[at + page.size()].substr(0, 7), "  " + std::to_string(40 * b + 1) + ".00");
    }
  }
}

TEST_F_FOR(Listing, RecipxZeroSolidAngleRatioShowsNoStaleValue, Program::recipx) {
  start(Program::recipx);
  set_angle(1, 10.0, 0.5, 4.0, 1.0, 11.0);
  set_partner(1, 170.0, 0.1, 2.0, 3.0);
  set_angle(2, 20.0, 0.0, 4.0, 1.0, 21.0);  // ratio exactly 0: no finite lab cross section
  set_partner(2, 160.0, 0.1, 0.0, 3.0);
  // Here the quotient would be 0 / 0, which must print as 0.0000, not NaN, and must not repeat the
  // previous line's value. The partner's ratio is zero as well, so both columns are covered.
  set_angle(3, 25.0, 0.0, 0.0, 1.0, 26.0);  // and no cross section at all: 0
  set_partner(3, 150.0, 0.1, 0.0, 3.0);
  output(0.5, 0.0, 3, 1.0);
  const std::vector<std::string> got = listing_lines();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "  11.00   10.00    1.000   0.5000   8.0000    170.00    0.100   2.0000   2.0000");
  EXPECT_EQ(got[1], "  21.00   20.00    1.000   0.0000 Infinity    160.00    0.100   0.0000 Infinity");
  EXPECT_EQ(got[2], "  26.00   25.00    1.000   0.0000   0.0000    150.00    0.100   0.0000   0.0000");
}

}  // namespace
