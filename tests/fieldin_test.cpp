// Reading fixed-column fields and list-directed numbers. The expected values of the field
// table were read by gfortran 12 from the same text with the same layout and recorded here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "common/fieldin.h"

using namespace suite;

TEST(FieldInput, RealFieldsMatchGfortran) {
  struct {
    const char* layout;
    const char* text;
    double gfortran;  // NAN: gfortran reports an input error
  } cases[] = {
      {"(F7.5)", "      1", 1.0e-5},          // implied decimals: the last 5 digits
      {"(F7.5)", "1.5", 1.5},                // the point in the data wins
      {"(F8.0)", "  1.25E2", 125.0},
      {"(F8.0)", "  1.25D2", 125.0},
      {"(F8.3)", "   12345", 12.345},
      {"(F8.3)", "  -1 2 3", -0.123},        // blanks ignored, then implied decimals
      {"(F10.4)", " 0.4291", 0.4291},        // short record padded with blanks
      {"(E10.3)", "1.5-3", 1.5e-3},          // exponent with a sign and no letter
      {"(F8.0)", "  -.5", -0.5},
      {"(F8.0)", "   1.5+3", 1500.0},
      {"(F8.2)", "", 0.0},                   // all blank
      {"(F8.2)", "  12", 0.12},
      {"(F8.3)", "  123E2 ", 12.3},          // implied decimals, then the exponent
      {"(F8.10)", " 1234567", 1.234567e-4},  // more decimals than digits
      {"(F8.2)", "  -12D-1", -0.012},
      {"(F4.1)", "   5", 0.5},                // a spin written without its point
      {"(F4.1)", "-1.5", -1.5},
      {"(F14.7)", "  938.2720882", 938.2720882},
      {"(F8.0)", "1e-5", 1.0e-5},
      {"(F8.0)", "  .", 0.0},
      {"(F8.0)", "  +", 0.0},
      {"(F8.0)", "  1.2.3", NAN},
      {"(F8.0)", "  abc", NAN},
      {"(F12.0)", "1.5E", NAN},  // an exponent without digits
      {"(F12.0)", "1.5E+", NAN},
      {"(F12.0)", "-1.5-", NAN},
  };
  for (const auto& c : cases) {
    double x = -999.0;
    const bool ok = read_fields(c.text, Layout::runtime(c.layout), x);
    if (std::isnan(c.gfortran)) {
      EXPECT_FALSE(ok) << c.layout << " '" << c.text << "'";
    } else {
      EXPECT_TRUE(ok) << c.layout << " '" << c.text << "'";
      EXPECT_DOUBLE_EQ(x, c.gfortran) << c.layout << " '" << c.text << "'";
    }
  }
}

// Plain fields as the tables have them, with and without exponents, thousands of them: the value must be the decimal number
// correctly rounded, as strtod reads the same digits with the point where the field puts it.
TEST(FieldInput, PlainFieldsAreTheirDecimalValueCorrectlyRounded) {
  std::uint64_t seed = 2024;
  const auto next = [&seed](int n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
  };
  for (int k = 0; k < 20000; ++k) {
    const int w = 1 + next(20), d = next(6);
    std::string digits;
    for (int n = 1 + next(w); n > 0; --n) digits += static_cast<char>('0' + next(10));
    // The field's text, and the same number as a decimal text with its point.
    std::ostringstream body, decimal;
    const char* sign = next(3) == 0 ? "-" : next(2) == 0 ? "+" : "";
    body << sign;
    decimal << sign;
    if (next(3) != 0) {
      const std::size_t at = static_cast<std::size_t>(next(static_cast<int>(digits.size()) + 1));
      body << digits.substr(0, at) << '.' << digits.substr(at);
      decimal << digits.substr(0, at) << '.' << digits.substr(at);
    } else {
      body << digits;
      // The last d digits are the decimals: zeros in front where there are fewer.
      const std::string padded = std::string(static_cast<std::size_t>(d), '0') + digits;
      decimal << padded.substr(0, padded.size() - static_cast<std::size_t>(d)) << '.'
              << padded.substr(padded.size() - static_cast<std::size_t>(d));
    }
    if (next(2) == 0) {  // an exponent: a letter, a sign, or both
      static const char* const marks[] = {"E", "e", "D", "E-", "E+", "-", "+", "D-"};
      const char* mark = marks[next(8)];
      const int e = next(30);
      body << mark << e;
      decimal << 'e' << (std::strchr(mark, '-') != nullptr ? -e : e);
    }
    const std::string field = body.str();
    if (static_cast<int>(field.size()) > w) continue;
    const std::string text = std::string(static_cast<std::size_t>(w) - field.size(), ' ') + field;
    const std::string layout = "(F" + std::to_string(w) + "." + std::to_string(d) + ")";
    double x = -999.0;
    ASSERT_TRUE(read_fields(text, Layout::runtime(layout), x)) << layout << " '" << text << "'";
    const double want = std::strtod(decimal.str().c_str(), nullptr);
    ASSERT_EQ(std::signbit(x), std::signbit(want)) << layout << " '" << text << "'";
    ASSERT_EQ(x, want) << layout << " '" << text << "'";
  }
}

TEST(FieldInput, IntegerFieldsMatchGfortran) {
  struct {
    const char* text;
    bool ok;
    int gfortran;
  } cases[] = {
      {"  123", true, 123}, {"1 2 3", true, 123}, {" -7", true, -7},  {"", true, 0},
      {"  +5", true, 5},    {"12a", false, 0},    {"3.5", false, 0},  {"  -", false, 0},
      {"1234567", true, 12345},  // columns past the field are not read
  };
  for (const auto& c : cases) {
    int k = -999;
    EXPECT_EQ(read_fields(c.text, "(I5)", k), c.ok) << "'" << c.text << "'";
    if (c.ok) {
      EXPECT_EQ(k, c.gfortran) << "'" << c.text << "'";
    }
  }
}

// Tables written column by column refuse a blank between the characters of a number, which
// the Fortran reading would close up (" 0.0 684" read as 0.0684); leading and trailing blanks
// and an all-blank field stay as they were.
TEST(FieldInput, BlanksInsideANumberRefusedWhereAsked) {
  struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {" 0.08684", true, 0.08684}, {"  0.5   ", true, 0.5}, {"        ", true, 0.0},
      {" 0.0 684", false, 0},      {"1 E-3   ", false, 0}, {"  -\t1.5", false, 0},
  };
  for (const auto& c : cases) {
    double x = -1, ignored = -1;
    std::string why;
    EXPECT_EQ(read_items(c.text, "(F8.0)", {InItem(x)}, &why, Blanks::not_inside), c.ok) << c.text;
    EXPECT_TRUE(read_items(c.text, "(F8.0)", {InItem(ignored)}));  // blanks ignored by default
    if (c.ok) {
      EXPECT_EQ(x, c.value) << c.text;
    } else {
      EXPECT_EQ(why, std::string("columns 1-8 hold a blank inside a number: '") + c.text + "'");
    }
  }
  int k = 0;
  EXPECT_FALSE(read_items("  1 2", "(I5)", {InItem(k)}, nullptr, Blanks::not_inside));
}

TEST(FieldInput, RecordsWithSkipsTextsAndRepeats) {
  int id = 0;
  std::string text;
  const std::string line = "   12   T(p,n)3He" + std::string(27, ' ') + "past column 44";
  ASSERT_TRUE(read_fields(line, "(I5,3X,A36)", id, text));
  EXPECT_EQ(id, 12);
  EXPECT_EQ(text, "T(p,n)3He" + std::string(27, ' '));
  int iap = 0, iat = 0, izp = 0, izt = 0;
  double ex = -1;
  ASSERT_TRUE(read_fields("         1   3   1   1", "(5X,I6,3I4,F10.4)", iap, iat, izp, izt, ex));
  EXPECT_EQ(iap, 1);
  EXPECT_EQ(iat, 3);
  EXPECT_EQ(izt, 1);
  EXPECT_EQ(ex, 0.0);
  std::string why;
  double a = 0, b = 0;
  EXPECT_FALSE(read_items("  1.0    x.5", "(2F6.0)", {a, b}, &why));
  EXPECT_NE(why.find("columns 7-12"), std::string::npos) << why;
}

TEST(ListInput, NumbersOverLinesWithBlanksCommasAndCrlf) {
  std::istringstream in("3\r\n 1.0, 2.5\r\n\r\n  4e-1,,5\n x\n");
  ListReader r(in, "table");
  int n = 0;
  ASSERT_EQ(r.next(n), ListReader::ok);
  EXPECT_EQ(n, 3);
  double v[4] = {};
  for (double& x : v) ASSERT_EQ(r.next(x), ListReader::ok);
  EXPECT_DOUBLE_EQ(v[0], 1.0);
  EXPECT_DOUBLE_EQ(v[1], 2.5);
  EXPECT_DOUBLE_EQ(v[2], 0.4);
  EXPECT_DOUBLE_EQ(v[3], 5.0);
  EXPECT_EQ(r.line_number(), 4);
  double y = 0;
  EXPECT_EQ(r.next(y), ListReader::bad);
  EXPECT_EQ(r.last_token(), "x");
  EXPECT_EQ(r.line_number(), 5);
  EXPECT_EQ(r.next(y), ListReader::end);
  std::istringstream in2("2.5");
  ListReader r2(in2, "t");
  EXPECT_EQ(r2.next(n), ListReader::bad);  // a count must be an integer
}
