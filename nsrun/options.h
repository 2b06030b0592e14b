#pragma once
// Checking option values before anything runs: numbers, lists and ranges, and the answer
// texts the programs accept (a real with a decimal point, at most 12 characters a line).
#include <cstddef>
#include <string>
#include <vector>

namespace nsrun {

// A wrong command line: nsrun prints the message on one line, then where the command's help
// is, and ends with exit status 64.
struct UsageError {
  std::string message;
};

// The number of single-character insertions, deletions and substitutions that turn a into b.
std::size_t edit_distance(const std::string& a, const std::string& b);
// Of the candidates, the one nearest to `word` by edit distance, when it is near enough to be
// the one meant (at most a third of its characters differ, and at least one is kept); "" else.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates);

// A decimal number: [sign] digits [. digits] [exponent]; anything else is a UsageError
// naming the option.
double parse_number(const std::string& option, const std::string& text);
int parse_count(const std::string& option, const std::string& text);
std::vector<double> parse_list(const std::string& option, const std::string& text);

struct Range {
  double from = 0, to = 0, step = 0;
  int count = 0;     // points from `from` to `to` inclusive
  int decimals = 0;  // decimals of FROM and STEP as typed (the more of the two)
  // The k-th point, 0-based: from + k * step, rounded to the decimals typed, so that it carries
  // no rounding noise of the sum (0.1:0.3:0.1 gives 0.3, not 0.30000000000000004).
  double at(int k) const;
};
// FROM:TO:STEP with FROM <= TO, STEP > 0 and a whole number of steps.
Range parse_range(const std::string& option, const std::string& text, int max_count);

// FROM:TO:N, N energies from FROM to TO in equal ratios, both ends included; 0 < FROM < TO,
// 2 <= N <= max_count. The ends are FROM and TO as typed, the points between them rounded to
// six significant digits (they must fit the programs' answer window).
std::vector<double> parse_log_range(const std::string& option, const std::string& text,
                                    int max_count);

// Digits after the decimal point of a number as typed, less its exponent ("0.05" 2, "1e-6" 6,
// "2.5E1" 0, "1E3" -3); decimals_of never below 0.
int decimal_places(const std::string& text);
int decimals_of(const std::string& text);
// The double nearest to v written with this many decimals, or significant digits.
double round_decimals(double v, int decimals);
double round_significant(double v, int digits);
// The shortest text that reads back to the same double ("1.25e-06", "0.3", "2").
std::string shortest_text(double v);

// The answer text of a real number: with a decimal point, so that the program reads it as a
// real ("2." rather than "2", "1.E-05" rather than "1e-05").
std::string real_answer(double v);
// An answer line must fit the programs' 12-character answer window.
std::string checked_answer(const std::string& option, const std::string& answer);

}  // namespace nsrun
