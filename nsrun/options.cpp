/*
 * Turns the text of command-line options into checked numbers, lists and evenly or logarithmically
 * spaced points, and turns numbers back into text. The range and list parsers cut their text at
 * separators and hand the pieces to parse_number or parse_count, which check the syntax before any
 * conversion. Bad input ends in a UsageError whose message starts with the option's name. The
 * rounding helpers go through printed decimal text, so computed points match what a user would
 * have typed. No state is kept between calls.
 */
#include "nsrun/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace nsrun {

namespace {

// [sign] digits [. [digits]] | [sign] . digits, then an optional exponent [eE][sign]digits.
bool decimal(const std::string& s) {
  std::size_t i = 0;
  // Moves the shared index i past a run of digits and returns its length, which may be 0.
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
  // Digits on either side of the point are enough: "5." and ".5" pass, while "", "-" and "." stop
  // here.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  // Trailing characters fail the whole text, so "10x" and "1 " are refused.
  return i == s.size();
}

}  // namespace

// Counts the fewest insertions, deletions and substitutions that turn a into b, keeping one row of
// the table instead of all of it.
std::size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];  // the distance of a[0, i-1) to b[0, j-1)
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] must be saved before it is overwritten, as it is the diagonal of the next
      // column.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Returns the closest candidate, the first one on a tie, or "" if none is close enough to suggest.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates) {
  std::string best;
  std::size_t best_distance = 0;
  for (const std::string& c : candidates) {
    const std::size_t d = edit_distance(word, c);
    if (best.empty() || d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  // Leading dashes are alike in every option: they do not count as characters kept.
  const auto body = [](const std::string& s) { return s.size() - std::min(s.find_first_not_of('-'), s.size()); };
  // The allowed distance grows with the length without dashes: 1 edit for 3 characters, 2 for 4, 3
  // for 7. The first test also refuses a match in which every character could have been replaced.
  if (best.empty() || best_distance >= body(best) || 3 * best_distance > body(best) + 2) return "";
  return best;
}

// Counts the decimals needed to write the number without an exponent: "1.25e-3" gives 2 + 3 = 5.
// The result can be negative, as "1.5e3" gives 1 - 3 = -2.
int decimal_places(const std::string& text) {
  int d = 0;
  const std::size_t e = text.find_first_of("eE");
  const std::string mantissa = text.substr(0, e);
  const std::size_t point = mantissa.find('.');
  if (point != std::string::npos) d = static_cast<int>(mantissa.size() - point - 1);
  if (e != std::string::npos) d -= std::atoi(text.c_str() + e + 1);
  return d;
}

int decimals_of(const std::string& text) { return std::max(decimal_places(text), 0); }

double round_decimals(double v, int decimals) {
  char buf[400];
  // A double has at most 309 digits before the point, so if the text is cut to fit buf, only
  // trailing decimals are lost.
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 340), v);
  return std::strtod(buf, nullptr);
}

double round_significant(double v, int digits) {
  char buf[64];
  // %e prints one digit before the point, hence the precision of digits - 1.
  std::snprintf(buf, sizeof buf, "%.*e", std::clamp(digits, 1, 17) - 1, v);
  return std::strtod(buf, nullptr);
}

std::string shortest_text(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating null, so the end must come from res.ptr.
  return std::string(buf, res.ptr);
}

double parse_number(const std::string& option, const std::string& text) {
  // strtod alone would also take "inf", "nan", hexadecimal, leading blanks and trailing text.
  if (!decimal(text))
    throw UsageError{option + ": \"" + text + "\" is not a number"};
  const double v = std::strtod(text.c_str(), nullptr);
  // Valid syntax can still overflow, as "1e999" does.
  if (!std::isfinite(v)) throw UsageError{option + ": \"" + text + "\" is out of range"};
  return v;
}

int parse_count(const std::string& option, const std::string& text) {
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const std::size_t n = text.size() - sign;
  // Nine digits at most keep the value within a 32-bit int, so stoi cannot throw. A minus sign is
  // accepted, so callers must check the range.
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
    // On the last item c is npos and substr stops at the end of the text. An empty item, as in
    // "1,,2" or after a trailing comma, is refused by parse_number.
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
  // The tolerance absorbs the rounding error of the division, since steps such as 0.1 have no
  // exact binary form.
  if (std::fabs(n - whole) > 1e-6 * std::max(1.0, whole))
    throw UsageError{option + ": \"" + text + "\" is not a whole number of steps from FROM to TO"};
  // Compared as a double before the cast below, because a tiny STEP can give a count too large for
  // int, or even infinite.
  if (whole + 1 > max_count)
    throw UsageError{option + ": \"" + text + "\" makes more than " + std::to_string(max_count) +
                     " points"};
  r.count = static_cast<int>(whole) + 1;
  // TO is left out because Range::at returns it directly instead of rounding it.
  r.decimals = std::max(decimals_of(text.substr(0, a)), decimals_of(text.substr(b + 1)));
  return r;
}

// Expects k from 0 to count - 1. Rounding removes binary noise: with FROM 0 and STEP 0.1, k = 3
// gives 0.3, not 0.30000000000000004.
double Range::at(int k) const {
  if (k == count - 1) return to;
  return round_decimals(from + k * step, decimals);
}

std::vector<double> parse_log_range(const std::string& option, const std::string& text,
                                    int max_count) {
  const std::size_t a = text.find(':');
  const std::size_t b = a == std::string::npos ? a : text.find(':', a + 1);
  if (b == std::string::npos || text.find(':', b + 1) != std::string::npos)
    throw UsageError{option + ": \"" + text + "\" is not FROM:TO:N"};
  const double from = parse_number(option, text.substr(0, a));
  const double to = parse_number(option, text.substr(a + 1, b - a - 1));
  const int n = parse_count(option, text.substr(b + 1));
  if (!(from > 0)) throw UsageError{option + ": FROM must be above 0 MeV"};
  if (!(to > from)) throw UsageError{option + ": TO must be above FROM in \"" + text + "\""};
  // At least two points are needed to hold both FROM and TO.
  if (n < 2 || n > max_count)
    throw UsageError{option + ": N of \"" + text + "\" must be from 2 to " + std::to_string(max_count)};
  std::vector<double> out;
  const double ratio = std::log(to / from);
  // Neighbouring points share a constant ratio: "1:100:3" gives 1, 10, 100. The ends are stored as
  // parsed, and only the points between are rounded to 6 digits.
  for (int k = 0; k < n; ++k) {
    if (k == 0) out.push_back(from);
    else if (k == n - 1) out.push_back(to);
    else out.push_back(round_significant(from * std::exp(ratio * k / (n - 1)), 6));
  }
  return out;
}

// Writes the shortest text that reads back as v, but with a decimal point and a capital E: 5
// becomes "5." and 1e-5 becomes "1.E-05". The length is not limited here; checked_answer does
// that.
std::string real_answer(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, res.ptr);
  const std::size_t e = s.find('e');
  std::string mant = e == std::string::npos ? s : s.substr(0, e);
  std::string expo;  // appended, not "E" + text: gcc 12 at -O3 warns falsely (-Wrestrict)
  if (e != std::string::npos) expo.append(1, 'E').append(s, e + 1);
  if (mant.find('.') == std::string::npos) mant += ".";
  return mant + expo;
}

std::string checked_answer(const std::string& option, const std::string& answer) {
  if (answer.size() > 12)
    throw UsageError{option + ": the answer \"" + answer +
                     "\" is longer than the 12 characters the programs read"};
  return answer;
}

}  // namespace nsrun
