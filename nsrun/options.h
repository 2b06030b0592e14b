#pragma once
// Checking option values before anything runs: numbers, lists and ranges, and the answer
// texts the programs accept (a real with a decimal point, at most 12 characters a line).
#include <string>
#include <vector>

namespace nsrun {

// A wrong command line: nsrun prints the message and the usage and ends with exit status 64.
struct UsageError {
  std::string message;
};

// A decimal number: [sign] digits [. digits] [exponent]; anything else is a UsageError
// naming the option.
double parse_number(const std::string& option, const std::string& text);
int parse_count(const std::string& option, const std::string& text);
std::vector<double> parse_list(const std::string& option, const std::string& text);

struct Range {
  double from = 0, to = 0, step = 0;
  int count = 0;  // points from `from` to `to` inclusive
};
// FROM:TO:STEP with FROM <= TO, STEP > 0 and a whole number of steps.
Range parse_range(const std::string& option, const std::string& text, int max_count);

// The answer text of a real number: with a decimal point, so that the program reads it as a
// real ("2." rather than "2", "1.E-05" rather than "1e-05").
std::string real_answer(double v);
// An answer line must fit the programs' 12-character answer window.
std::string checked_answer(const std::string& option, const std::string& answer);

}  // namespace nsrun
