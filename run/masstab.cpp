// The mass table: rest energies and spins of the four particles, the Q-value, and in the
// reciprocal-reaction program the spin-statistics factor.
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "common/array1.h"
#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/records.h"
#include "run/run.h"
#include "run/run_internal.h"

namespace suite {

namespace {
constexpr double kQZero = 1e-6;  // MeV: a smaller Q-value is exactly 0

// A nuclide line in its layout: Z in columns 1-3, A in 4-6, the spin in 7-10 (blank for an
// unknown spin), the rest energy in 11-24, each field one number (the reading ignores blanks
// inside a field, so a line shifted by a column would pass as other numbers). Text after
// column 24 (the nuclide's name) is not read; a line that ends before column 24 has lost digits
// of its rest energy (a table cut off in the middle of a line).
void nuclide_line(const std::string& name, int line_no, const std::string& line) {
  struct Field {
    int from, to;
    bool blank_ok;
    const char* what;
  };
  static const Field fields[] = {{1, 3, false, "Z"}, {4, 6, false, "A"},
                                 {7, 10, true, "spin J"}, {11, 24, false, "rest energy"}};
  for (const Field& f : fields) {
    const std::size_t from = static_cast<std::size_t>(f.from - 1);
    const std::string text =
        from < line.size() ? line.substr(from, static_cast<std::size_t>(f.to - f.from + 1)) : std::string();
    const std::size_t a = text.find_first_not_of(' ');
    const bool empty = a == std::string::npos;
    if ((empty && !f.blank_ok) || (!empty && trim_right(text).find(' ', a) != std::string::npos))
      io_error(name, "line " + std::to_string(line_no) + ": columns " + std::to_string(f.from) + "-" +
                         std::to_string(f.to) + " must hold one number, the " + f.what + ": '" + text +
                         "' (a nuclide line is Z, A, J, rest energy in the layout 2I3,F4.1,F14.7)");
  }
  constexpr std::size_t kLastColumn = 24;
  if (line.size() < kLastColumn)
    io_error(name, "line " + std::to_string(line_no) + ": ends in column " + std::to_string(line.size()) +
                       ", before the end of the rest energy in column 24: '" + line +
                       "' (a nuclide line is Z, A, J, rest energy in the layout 2I3,F4.1,F14.7)");
}
}  // namespace

void rdnuma(const int& irecip, const int& iinv) {
  // (Z, A) of projectile, target, neutron and residual nucleus.
  Arr1<int, 4> iz, ia;
  iz(1) = masse.izp;
  ia(1) = masse.iap;
  iz(2) = masse.izt;
  ia(2) = masse.iat;
  iz(3) = 0;
  ia(3) = 1;
  iz(4) = masse.izp + masse.izt;
  ia(4) = masse.iap + masse.iat - 1;
  if (irecip == 1 && iinv == 1) {
    std::swap(iz(1), iz(2));
    std::swap(ia(1), ia(2));
  }

  const std::string name = "mass.tab";
  std::ifstream in;
  open_input(in, name);
  std::string line;
  int edition = 0;
  std::string why;
  if (!read_record(in, line)) io_error(name, "is empty: no edition number in line 1");
  if (!read_items(line, "(I4)", {InItem(edition)}, &why, Blanks::not_inside)) io_error(name, "line 1: " + why);
  write_record(std::cout, "(' Uses ',I5,' mass table')", edition);

  // Every lookup starts from nothing: a particle the table does not hold must not keep the rest
  // energy of an earlier reaction, or the run would go on with a wrong reaction.
  Arr1<double, 4> g;
  Arr1<bool, 4> found;
  for (int k = 1; k <= 4; ++k) {
    blank.amass(k) = 0;
    g(k) = 0;
    found(k) = false;
  }
  int matches = 0;
  int line_no = 1;
  while (matches < 4 && read_record(in, line)) {
    ++line_no;
    if (line.find_first_not_of(' ') == std::string::npos) continue;  // a blank line holds no nuclide
    int z = 0, a = 0;
    double spin = 0, rest = 0;
    if (!read_items(line, "(2I3,F4.1,F14.7)", {InItem(z), InItem(a), InItem(spin), InItem(rest)}, &why))
      io_error(name, "line " + std::to_string(line_no) + ": " + why);
    nuclide_line(name, line_no, line);
    for (int k = 1; k <= 4; ++k) {
      if (z == iz(k) && a == ia(k)) {
        blank.amass(k) = rest;
        g(k) = 2 * spin + 1;
        found(k) = true;
        ++matches;
      }
    }
  }
  in.close();

  // A nuclide the reaction needs and the table does not hold: the reaction is rejected below,
  // and the user is told which one (once, where two particles are the same nuclide).
  for (int k = 1; k <= 4; ++k) {
    bool told = false;
    for (int j = 1; j < k; ++j) told = told || (!found(j) && iz(j) == iz(k) && ia(j) == ia(k));
    if (!found(k) && !told)
      write_record(std::cout, "(' Nuclide Z =',I4,', A =',I4,' not found in mass.tab')", iz(k), ia(k));
  }

  blank.amass(4) += loss.ex_res;
  double q = (blank.amass(1) + blank.amass(2)) - (blank.amass(3) + blank.amass(4));
  if (std::fabs(q) < kQZero) q = 0;
  // A missing rest energy counts as 0, which puts |Q| far beyond the accepted range. Only
  // several missing particles could cancel; the Q-value then still must not pass as a reaction.
  if (!(found(1) && found(2) && found(3) && found(4)) && std::fabs(q) <= kQLimit)
    q = -1e6;
  allgdt.q_value = q;

  if (irecip == 1) {
    allgdt.q_value = -allgdt.q_value;
    const double gout = g(3) * g(4);
    loss.recfac = gout != 0 ? g(1) * g(2) / gout * loss.elfac : 0;
  }
}

}  // namespace suite
