// The stopping-power table of the chosen reaction, checked as a whole when the reaction is
// chosen. elsinp reads as many numbers as the count says and takes no notice of the rest: a
// count that does not fit the numbers, or a decimal comma that turns one number into two,
// would silently shift energies into stopping powers. Such a table is refused before any
// energy is asked for.
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/fieldin.h"
#include "common/io.h"
#include "target/target.h"

namespace suite {

namespace {

constexpr int kMinPoints = 2;    // the power law needs two points
constexpr int kMaxPoints = 100;  // loss.elen and loss.elsp hold 100

struct Number {
  double v = 0;
  std::size_t line = 0;
  bool ends_line = false;  // nothing follows it on its line
  std::string text;
};

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> w;
  std::size_t k = 0;
  for (;;) {
    k = line.find_first_not_of(" \t", k);
    if (k == std::string::npos) return w;
    const std::size_t stop = line.find_first_of(" \t", k);
    w.push_back(line.substr(k, stop == std::string::npos ? std::string::npos : stop - k));
    k = stop;
  }
}

// A comma with other characters on both sides: "3,619388E+03" is one field with a decimal
// comma, not two numbers.
bool inner_comma(std::string_view w) {
  for (std::size_t i = 1; i + 1 < w.size(); ++i)
    if (w[i] == ',' && w[i - 1] != ',' && w[i + 1] != ',') return true;
  return false;
}

std::string without_commas(const std::string& w) {
  std::string s;
  for (char c : w)
    if (c != ',') s.push_back(c);
  return s;
}

}  // namespace

// A count of 2 to 100 in columns 1-8, then exactly 2 x count numbers (the energies, ending their
// line, and the stopping powers from the next line) before any text; every number one
// blank-separated field; energies positive and rising strictly, stopping powers positive.
void elschk(const std::string& name) {
  std::vector<std::string> lines;
  {
    std::ifstream in;
    open_input(in, name);
    std::string line;
    while (read_record(in, line)) lines.push_back(line);
  }
  const auto refuse = [&](std::size_t line_no, const std::string& what) {
    io_error(name, "line " + std::to_string(line_no) + ": " + what);
  };
  if (lines.empty()) io_error(name, "is empty: no count of points in columns 1-8");
  int n = 0;
  std::string why;
  if (!read_items(lines[0], "(I8)", {InItem(n)}, &why)) refuse(1, "count of points: " + why);
  // One integer: the reading ignores blanks inside the field, so "8 6" would pass as 86.
  const std::string field = trim_right(lines[0].substr(0, 8));
  if (field.find(' ', field.find_first_not_of(' ')) != std::string::npos)
    refuse(1, "count of points: columns 1-8 must hold one integer: '" + lines[0].substr(0, 8) + "'");
  if (n < kMinPoints || n > kMaxPoints)
    refuse(1, "count of points " + std::to_string(n) + "; it must be 2 to 100");
  const std::size_t need = 2 * static_cast<std::size_t>(n);
  const std::string count = "the count " + std::to_string(n) + " needs " + std::to_string(n) +
                            " energies and " + std::to_string(n) + " stopping powers";

  // The numbers from line 2 on, up to the first word that is not a number: the title or
  // comment that may follow the table.
  std::vector<Number> nums;
  std::size_t text_line = 0;
  std::string text_word;
  for (std::size_t i = 2; i <= lines.size() && text_line == 0; ++i) {
    for (const std::string& w : words_of(lines[i - 1])) {
      const std::string s = without_commas(w);
      if (s.empty()) continue;  // a lone separator
      double v = 0;
      const std::string head = w.substr(0, w.find(','));
      if (!parse_real_field(head.empty() ? s : head, 0, v)) {
        text_line = i;
        text_word = w;
        break;
      }
      if (inner_comma(w))
        refuse(i, "'" + w + "' is not one number (a decimal comma?); numbers are separated by blanks");
      if (!parse_real_field(s, 0, v)) refuse(i, "'" + w + "' is not a number");
      nums.push_back({v, i, false, w});
    }
    if (!nums.empty() && nums.back().line == i && text_line == 0) nums.back().ends_line = true;
  }

  const auto too_few = [&]() {
    const std::size_t at = text_line != 0 ? text_line : lines.size();
    refuse(at, (text_line != 0 ? "'" + text_word + "' is not a number, and " : std::string("the file ends: ")) +
                   std::to_string(nums.size()) + " numbers come before it where " + count);
  };
  if (nums.size() < static_cast<std::size_t>(n)) too_few();

  // The energies are the first n numbers. Checked before the count's fit to the layout, since
  // a doubled or swapped line shows here at the line where it is.
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    const Number& e = nums[i];
    if (!(e.v > 0)) refuse(e.line, "energy " + std::to_string(i + 1) + ", " + e.text + ", is not positive");
    if (i > 0 && !(e.v > nums[i - 1].v))
      refuse(e.line, "energy " + std::to_string(i + 1) + ", " + e.text + ", does not rise above energy " +
                         std::to_string(i) + ", " + nums[i - 1].text + " (the energies are the first " +
                         std::to_string(n) + " numbers after the count)");
  }
  const Number& last_energy = nums[static_cast<std::size_t>(n) - 1];
  if (!last_energy.ends_line)
    refuse(last_energy.line, "more numbers follow energy " + std::to_string(n) +
                                 " on its line; the stopping powers start on the line after the "
                                 "last energy, and " + count);
  if (nums.size() < need) too_few();
  if (nums.size() > need)
    refuse(nums[need].line, "'" + nums[need].text + "' is number " + std::to_string(need + 1) +
                                " before any text; " + count + ", " + std::to_string(need) +
                                " numbers in all");
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    const Number& s = nums[i + static_cast<std::size_t>(n)];
    if (!(s.v > 0))
      refuse(s.line, "stopping power " + std::to_string(i + 1) + ", " + s.text + ", is not positive");
  }
}

}  // namespace suite
