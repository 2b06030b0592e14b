/*
 * Turns option texts into checked numbers, and numbers into the answer texts typed to the
 * programs. The parse functions accept only a complete, well-formed text and otherwise throw a
 * UsageError that names the option. Lists and ranges are cut into pieces that each go through
 * parse_number, so the same number syntax holds everywhere. On the way out, real_answer formats a
 * value and checked_answer then limits its length.
 */
#include "nsrun/options.h"

#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdlib>

namespace nsrun {

namespace {

// [sign] digits [. [digits]] | [sign] . digits, then an optional exponent [eE][sign]digits.
bool decimal(const std::string& s) {
  std::size_t i = 0;
  // Moves the shared index i over a run of digits and returns how many there were, so the caller
  // can demand at least one.
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on either side of the point will do: "5." and ".5" pass, "." and "-" do not.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

}  // namespace

double parse_number(const std::string& option, const std::string& text) {
  // The check comes first because strtod alone would also take "inf", "nan", hexadecimal numbers
  // and leading blanks, and would ignore trailing text.
  if (!decimal(text))
    throw UsageError{option + ": \"" + text + "\" is not a number"};
  const double v = std::strtod(text.c_str(), nullptr);
  // A text such as 1e999 is well formed but becomes infinite.
  if (!std::isfinite(v)) throw UsageError{option + ": \"" + text + "\" is out of range"};
  return v;
}

int parse_count(const std::string& option, const std::string& text) {
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const std::size_t n = text.size() - sign;
  // Nine digits at most, so the value fits a 32-bit int and stoi cannot throw.
  bool all_digits = n >= 1 && n <= 9;
  for (std::size_t i = sign; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) all_digits = false;
  if (!all_digits)
    throw UsageError{option + ": \"" + text + "\" is not a whole number"};
  return std::stoi(text);
}

std::vector<double> parse_list(const std::string& option, const std::string& text) {
  std::vector<double> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t c = text.find(',', start);
    // At the last piece c is npos and the length is huge, so substr takes the rest. An empty
    // piece, as in "1,,2", is refused by parse_number.
    out.push_back(parse_number(option, text.substr(start, c - start)));
    if (c == std::string::npos) break;
    start = c + 1;
  }
  return out;
}

Range parse_range(const std::string& option, const std::string& text, int max_count) {
  const std::size_t a = text.find(':');
  const std::size_t b = a == std::string::npos ? a : text.find(':', a + 1);
  if (b == std::string::npos || text.find(':', b + 1) != std::string::npos)
    throw UsageError{option + ": \"" + text + "\" is not FROM:TO:STEP"};
  Range r;
  r.from = parse_number(option, text.substr(0, a));
  r.to = parse_number(option, text.substr(a + 1, b - a - 1));
  r.step = parse_number(option, text.substr(b + 1));
  if (!(r.step > 0)) throw UsageError{option + ": the STEP of \"" + text + "\" must be above 0"};
  if (r.to < r.from) throw UsageError{option + ": TO is below FROM in \"" + text + "\""};
  const double n = (r.to - r.from) / r.step;
  const double whole = std::round(n);
  // Decimal steps are rarely exact in binary, so n may miss a whole number slightly. 1:1.3:0.1
  // gives about 3 steps and 4 points, while 0:1:0.3 gives 3.33 and is refused.
  if (std::fabs(n - whole) > 1e-6 * std::max(1.0, whole))
    throw UsageError{option + ": \"" + text + "\" is not a whole number of steps from FROM to TO"};
  // Compared as a double before the cast, so a huge count cannot overflow the int.
  if (whole + 1 > max_count)
    throw UsageError{option + ": \"" + text + "\" makes more than " + std::to_string(max_count) +
                     " points"};
  r.count = static_cast<int>(whole) + 1;
  return r;
}

std::string real_answer(double v) {
  char buf[64];
  // to_chars gives the shortest text that reads back as the same value, independent of the locale.
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, res.ptr);
  const std::size_t e = s.find('e');
  std::string mant = e == std::string::npos ? s : s.substr(0, e);
  std::string expo;  // appended, not "E" + text: gcc 12 at -O3 warns falsely (-Wrestrict)
  if (e != std::string::npos) expo.append(1, 'E').append(s, e + 1);
  // The mantissa always gets a decimal point: 20 becomes "20." and 1e-05 becomes "1.E-05".
  if (mant.find('.') == std::string::npos) mant += ".";
  return mant + expo;
}

std::string checked_answer(const std::string& option, const std::string& answer) {
  // The answer is refused, not rounded, so the program never works with a value other than the one
  // given.
  if (answer.size() > 12)
    throw UsageError{option + ": the answer \"" + answer +
                     "\" is longer than the 12 characters the programs read"};
  return answer;
}

}  // namespace nsrun
