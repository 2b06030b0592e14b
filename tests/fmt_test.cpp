// Number layouts against gfortran 12: every expected text below was written once by gfortran
// (write(*,'(...)') of the same value) and recorded here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/fmt.h"

using namespace suite;

namespace {

struct RealCase {
  const char* layout;
  double value;
  bool e_field;
  int w, d, scale;
  const char* gfortran;
  int e = 0;
};

const RealCase kRealCases[] = {
    {"F8.3", 9.9996, false, 8, 3, 0, "  10.000"},
    {"F6.4", 0.99995, false, 6, 4, 0, "1.0000"},
    {"F8.3", -9.9996, false, 8, 3, 0, " -10.000"},
    {"F6.3", -0.0001, false, 6, 3, 0, "-0.000"},
    {"F6.3", -0.0, false, 6, 3, 0, "-0.000"},
    {"F6.3", 0.0, false, 6, 3, 0, " 0.000"},
    {"F4.3", 0.5, false, 4, 3, 0, ".500"},
    {"F4.3", -0.5, false, 4, 3, 0, "****"},
    {"F5.3", -0.5, false, 5, 3, 0, "-.500"},
    {"F10.6", 1.644240, false, 10, 6, 0, "  1.644240"},
    {"F10.6", -0.763755, false, 10, 6, 0, " -0.763755"},
    {"F10.6", 12345.678, false, 10, 6, 0, "**********"},
    {"F10.6", 1234.5678, false, 10, 6, 0, "**********"},
    {"F6.1", 30.0, false, 6, 1, 0, "  30.0"},
    {"F8.3", 17.5893, false, 8, 3, 0, "  17.589"},
    {"F5.0", 3.0, false, 5, 0, 0, "   3."},
    {"F5.0", 0.4, false, 5, 0, 0, "   0."},
    {"F5.0", 2.5, false, 5, 0, 0, "   2."},
    {"F3.0", -0.4, false, 3, 0, 0, "-0."},
    {"F9.4", 0.4291, false, 9, 4, 0, "   0.4291"},
    {"F12.5", 1.0E-10, false, 12, 5, 0, "     0.00000"},
    {"F7.2", -99.995, false, 7, 2, 0, "-100.00"},
    {"F7.2", 99.994999, false, 7, 2, 0, "  99.99"},
    {"F9.6", 0.0, false, 9, 6, 0, " 0.000000"},
    {"F6.4", 1.0E30, false, 6, 4, 0, "******"},
    {"E12.5", 1234.5, true, 12, 5, 0, " 0.12345E+04"},
    {"E11.5", 1234.5, true, 11, 5, 0, "0.12345E+04"},
    {"E10.5", 1234.5, true, 10, 5, 0, ".12345E+04"},
    {"E9.5", 1234.5, true, 9, 5, 0, "*********"},
    {"E12.5", -1234.5, true, 12, 5, 0, "-0.12345E+04"},
    {"E11.5", -1234.5, true, 11, 5, 0, "-.12345E+04"},
    {"E12.5", 0.0, true, 12, 5, 0, " 0.00000E+00"},
    {"E12.5", -0.0, true, 12, 5, 0, "-0.00000E+00"},
    {"E12.5", 1.0E-100, true, 12, 5, 0, " 0.10000E-99"},
    {"E12.5", 1.0E100, true, 12, 5, 0, " 0.10000+101"},
    {"E12.5", 1.0E300, true, 12, 5, 0, " 0.10000+301"},
    {"E12.5", 1.0E-300, true, 12, 5, 0, " 0.10000-299"},
    {"E12.5", 0.999995, true, 12, 5, 0, " 0.99999E+00"},
    {"E12.5", 0.9999951, true, 12, 5, 0, " 0.10000E+01"},
    {"E10.3", 5.0E-324, true, 10, 3, 0, " 0.494-323"},
    {"E12.4", 1.7976931348623157E308, true, 12, 4, 0, "  0.1798+309"},
    {"E13.5", 123456789.0, true, 13, 5, 0, "  0.12346E+09"},
    {"E9.2", -1.5, true, 9, 2, 0, "-0.15E+01"},
    {"E8.2", -1.5, true, 8, 2, 0, "-.15E+01"},
    {"1PE12.5", 1234.5, true, 12, 5, 1, " 1.23450E+03"},
    {"1PE12.5", -1234.5, true, 12, 5, 1, "-1.23450E+03"},
    {"1PE12.5", 0.0, true, 12, 5, 1, " 0.00000E+00"},
    {"1PE12.5", 1.0E-100, true, 12, 5, 1, " 1.00000-100"},
    {"1PE12.5", 9.999995, true, 12, 5, 1, " 1.00000E+01"},
    {"1PE11.4", 0.00012345, true, 11, 4, 1, " 1.2345E-04"},
    {"1PE10.4", -0.00012345, true, 10, 4, 1, "**********"},
    {"1PE9.2", 1.0E100, true, 9, 2, 1, " 1.00+100"},
    {"1PE8.2", 1.0E100, true, 8, 2, 1, "1.00+100"},
    {"E12.5E3", 1234.5, true, 12, 5, 0, "0.12345E+004", 3},
    {"E12.5E1", 1234.5, true, 12, 5, 0, "  0.12345E+4", 1},
    {"1PE14.6E3", 6.02214076E23, true, 14, 6, 1, " 6.022141E+023", 3},
    {"1PE9.3", -0.0, true, 9, 3, 1, "*********"},
    {"1PE9.3", 0.0, true, 9, 3, 1, "0.000E+00"},
    {"1PE8.3", 0.0, true, 8, 3, 1, "********"},
    {"1PE9.3", -1.5, true, 9, 3, 1, "*********"},
    {"E9.3", -0.0, true, 9, 3, 0, "-.000E+00"},
    {"E8.3", 0.0, true, 8, 3, 0, ".000E+00"},
    {"F3.2", 0.0, false, 3, 2, 0, ".00"},
    {"F4.2", -0.0, false, 4, 2, 0, "-.00"},
    // Exact binary ties round to even, in F and E fields alike.
    {"F5.2", 0.125, false, 5, 2, 0, " 0.12"},
    {"F5.2", 0.375, false, 5, 2, 0, " 0.38"},
    {"F5.2", -0.125, false, 5, 2, 0, "-0.12"},
    {"F4.1", 9.25, false, 4, 1, 0, " 9.2"},
    {"F3.1", 0.25, false, 3, 1, 0, "0.2"},
    {"F3.0", 98.5, false, 3, 0, 0, "98."},
    {"E10.2", 0.125, true, 10, 2, 0, "  0.12E+00"},
    {"1PE10.1", 0.25, true, 10, 1, 1, "   2.5E-01"},
    // Rounding up by one digit at the width limit.
    {"F3.0", 99.5, false, 3, 0, 0, "***"},
    {"F5.2", 99.995, false, 5, 2, 0, "*****"},
    {"F6.2", 99.995, false, 6, 2, 0, "100.00"},
    {"F4.1", 9.95, false, 4, 1, 0, " 9.9"},
    {"E9.2", 0.9995, true, 9, 2, 0, " 0.10E+01"},
    {"1PE9.2", 9.995, true, 9, 2, 1, " 9.99E+00"},
    // 1P on an F field of a value near the largest double: far too many digits.
    {"1PF12.0", 3.6012245278113926E307, false, 12, 0, 1, "************"},
};

}  // namespace

TEST(NumberLayout, RealFieldsMatchGfortran) {
  for (const RealCase& c : kRealCases) {
    const std::string got = c.e_field ? edit_e(c.value, c.w, c.d, c.e, c.scale)
                                      : edit_f(c.value, c.w, c.d, c.scale);
    EXPECT_EQ(got, c.gfortran) << c.layout << " of " << c.value;
    // The same field through a whole layout.
    std::string layout = std::string("(") + c.layout + ")";
    EXPECT_EQ(fstr(Layout::runtime(layout), c.value), std::string(c.gfortran) + "\n") << layout;
  }
}

// An F field rounds the exact binary value (ties to even), as C's printf does with %.*f. Values
// within a few units of the last place of a half, and a spread of ordinary ones, for the field
// widths and decimals of the listings.
TEST(NumberLayout, FixedPointRoundsTheExactBinaryValueAsPrintf) {
  const auto printf_field = [](double x, int w, int d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", d, x);
    std::string s = buf;
    if (d == 0) s += '.';
    const bool neg = s[0] == '-';
    std::string body = neg ? s.substr(1) : s;
    if (static_cast<int>(body.size() + (neg ? 1 : 0)) > w && body.rfind("0.", 0) == 0)
      body.erase(0, 1);  // the zero before the point is optional
    s = (neg ? "-" : "") + body;
    return static_cast<int>(s.size()) > w ? std::string(static_cast<std::size_t>(w), '*')
                                          : std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
  };
  std::uint64_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;  // [0, 1)
  };
  // Wide fields too: their digits pass 32 bits, their blanks the fixed-size clearing.
  const int widths[][2] = {{11, 2}, {10, 3}, {10, 5}, {9, 6}, {12, 6}, {5, 0}, {8, 9}, {4, 3},
                           {30, 9}, {26, 4}};
  for (const auto& wd : widths) {
    const int w = wd[0], d = wd[1];
    for (int k = 0; k < 4000; ++k) {
      const double scale = std::pow(10.0, static_cast<int>(next() * 7) - 3);
      double x = next() * scale;
      if (k % 2 == 0) {  // near a half of the last decimal
        const double unit = std::pow(10.0, -d);
        x = (std::floor(x / unit) + 0.5) * unit;
        for (int u = static_cast<int>(next() * 7) - 3; u != 0; u += u > 0 ? -1 : 1)
          x = std::nextafter(x, u > 0 ? HUGE_VAL : 0.0);
      }
      if (k % 3 == 0) x = -x;
      EXPECT_EQ(edit_f(x, w, d), printf_field(x, w, d)) << "F" << w << "." << d << " of " << x;
    }
  }
}

TEST(NumberLayout, IntegerAndTextFieldsMatchGfortran) {
  struct {
    const char* layout;
    int value;
    const char* gfortran;
  } cases[] = {
      {"(I5)", 123, "  123"},   {"(I5)", -123, " -123"}, {"(I5)", 123456, "*****"},
      {"(I3)", -100, "***"},    {"(I3)", 0, "  0"},      {"(I5.3)", 7, "  007"},
      {"(I5.3)", -7, " -007"},  {"(I3.0)", 0, "   "},    {"(I1)", 0, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fstr(Layout::runtime(c.layout), c.value), std::string(c.gfortran) + "\n");
  EXPECT_EQ(fstr("(A3)", "abcdef"), "abc\n");
  EXPECT_EQ(fstr("(A6)", "ab"), "    ab\n");
  EXPECT_EQ(fstr("(A30)", "ab"), std::string(28, ' ') + "ab\n");
  EXPECT_EQ(fstr("(I30)", -42), std::string(27, ' ') + "-42\n");
  EXPECT_EQ(fstr("(A)", "ab c"), "ab c\n");
}

TEST(NumberLayout, RecordStructureMatchesGfortran) {
  // Trailing X is not written; X before a field is.
  EXPECT_EQ(fstr("(A,5X)", "ab"), "ab\n");
  EXPECT_EQ(fstr("(A,5X,A)", "ab", "c"), "ab     c\n");
  // A slash first gives an empty record before, last one after.
  EXPECT_EQ(fstr("(/,' x')"), "\n x\n");
  EXPECT_EQ(fstr("(' a',/,' b',/)"), " a\n b\n\n");
  // Repeated groups; texts after the last item are written up to the next field.
  EXPECT_EQ(fstr("(2(I3,F5.1))", 1, 2.0, 3, 4.0), "  1  2.0  3  4.0\n");
  EXPECT_EQ(fstr("(I3,' tail')", 4), "  4 tail\n");
  EXPECT_EQ(fstr("(I3,:,' tail')", 4), "  4\n");
  EXPECT_EQ(fstr("(' it''s',I2)", 5), " it's 5\n");
  // Items left over start a new record with the layout again (format reversion).
  EXPECT_EQ(fstr("(' n=',I3)", 1, 2, 3), " n=  1\n n=  2\n n=  3\n");
  // ... or at the last top-level group, with its repeat count (gfortran's records).
  EXPECT_EQ(fstr("(' h',I2,2(F4.1))", 1, 2.0, 3.0, 4.0, 5.0), " h 1 2.0 3.0\n 4.0 5.0\n");
  EXPECT_EQ(fstr("(I2,2(I2,:,' t'),' e')", 1, 2, 3, 4, 5, 6), " 1 2 t 3 t e\n 4 t 5 t e\n 6\n");
  std::vector<FItem> row;
  for (int k = 1; k <= 12; ++k) row.emplace_back(k * 1.5);
  EXPECT_EQ(format_records("(10F8.0)", row),
            "      2.      3.      4.      6.      8.      9.     10.     12.     14.     15.\n"
            "     16.     18.\n");
  // 1P holds until 0P.
  EXPECT_EQ(fstr("(1P,E12.5,0P,E12.5)", 5.0, 5.0), " 5.00000E+00 0.50000E+01\n");
}

TEST(NumberLayoutDeathTest, ItemsLeftOverForAGroupWithoutDataFieldsStop) {
  // A layout made at run time is checked only when written: its items would never be used up.
  EXPECT_DEATH(fstr(Layout::runtime("(F5.1,2(' x'))"), 1.0, 2.0),
               "items left over for a group without data fields");
  EXPECT_DEATH(fstr(Layout::runtime("(' x')"), 1.0), "items but no data field");
}

TEST(NumberLayout, ScaleFactorEndsWithTheRecord) {
  // Our layouts keep 1P only to the end of the line; a new record starts at 0P.
  EXPECT_EQ(fstr("(1P,2E11.3,/,E11.3)", 5.0, 5.0, 5.0), "  5.000E+00  5.000E+00\n  0.500E+01\n");
}

TEST(NumberLayout, NonFiniteValuesAreShownNotHidden) {
  EXPECT_EQ(edit_f(HUGE_VAL, 10, 6), "  Infinity");
  EXPECT_EQ(edit_f(-HUGE_VAL, 5, 2), " -Inf");
  EXPECT_EQ(edit_e(std::nan(""), 12, 5), "         NaN");
}

TEST(ListDirected, OneLeadingBlankAndItemsSeparatedByBlanks) {
  EXPECT_EQ(list_record({" Input ERROR, repeat input! "}), "  Input ERROR, repeat input! \n");
  EXPECT_EQ(list_record({" Possible offset in Ethr of: ", 1.5e-7, " MeV"}),
            "  Possible offset in Ethr of:  1.500000E-07  MeV\n");
  EXPECT_EQ(list_record({"n", 3, 1.5, -0.763755, 1234567.0, 0.0}),
            " n 3 1.5 -0.763755 1234567.0 0.0\n");
  EXPECT_EQ(list_real(12345678.0), "1.234568E+07");
  EXPECT_EQ(list_real(9999999.6), "1.000000E+07");
  EXPECT_EQ(list_real(0.001), "0.001");
  EXPECT_EQ(list_real(0.000999), "9.990000E-04");
}
