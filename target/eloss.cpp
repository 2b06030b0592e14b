// Stopping-power table and target energy loss.
//
// The target thickness is the projectile's energy loss in it, in keV; the yield factor
// 3.7301 * dE[keV] * elfac / S turns a cross section in mb/sr into neutrons/(sr*pC), with the
// stopping power S interpolated in the table by a power law (linear in log-log).
#include <cmath>
#include <fstream>
#include <string>

#include "common/fieldin.h"
#include "common/io.h"
#include "common/records.h"
#include "target/target.h"

namespace suite {

namespace {

constexpr int kMaxPoints = 100;

// n numbers, list-directed, from the next record of the file on; records counts the records
// of the file read so far.
void read_list(std::ifstream& in, const std::string& file, int n, Arr1<double, kMaxPoints>& v,
               const char* what, int& records) {
  ListReader list(in, file);
  for (int i = 1; i <= n; ++i) {
    const ListReader::Status st = list.next(v(i));
    if (st == ListReader::end)
      io_error(file, std::string("ends before its ") + std::to_string(n) + " " + what);
    if (st == ListReader::bad)
      io_error(file, std::string("has \"") + list.last_token() + "\" among its " + what +
                         ", not a number (line " +
                         std::to_string(records + list.line_number()) + ")");
  }
  records += list.line_number();
}

}  // namespace

void elsinp() {
  const std::string file = trim_right(char_.elfile);
  std::ifstream in;
  open_input(in, file);
  std::string first;
  int n = 0;
  if (!read_record(in, first)) io_error(file, "is empty: no count of points in columns 1-8");
  if (!read_fields(first, "(I8)", n)) io_error(file, "no count of points in columns 1-8");
  // The power law needs two points; the table holds at most 100.
  if (n < 2 || n > kMaxPoints)
    io_error(file, "stopping-power table with " + std::to_string(n) +
                       " points; it must have 2 to 100");
  int records = 1;
  read_list(in, file, n, loss.elen, "energies", records);
  read_list(in, file, n, loss.elsp, "stopping powers", records);
  // Logarithms of the points are taken: every value must be positive, the energies rising.
  for (int i = 1; i <= n; ++i) {
    if (!(loss.elen(i) > 0.0))
      io_error(file, "energy " + std::to_string(i) + " is not positive");
    if (!(loss.elsp(i) > 0.0))
      io_error(file, "stopping power " + std::to_string(i) + " is not positive");
    if (i > 1 && !(loss.elen(i) > loss.elen(i - 1)))
      io_error(file, "energies do not rise at point " + std::to_string(i));
  }
  loss.nel = n;
}

void eloss(const double& ep, double& de, double& yf) {
  if (loss.nel < 2) io_error(trim_right(char_.elfile), "no stopping-power table has been read");
  // Light systems (mass numbers summing to at most 5) have their table on the energy scale of
  // a mass-3 projectile: a projectile of mass number iap at ep has the velocity of that one at
  // ep * 2.9945 / iap. Triton beams are entered at ep itself.
  double f = 1.0;
  if (masse.ia_sum <= 5 && masse.iap != 3) f = 2.9945 / masse.iap;
  const double et = ep * f;
  de = 1000.0 * std::fabs(de - ep);
  const int n = loss.nel;
  int k = n;  // above the table: the last interval
  for (int i = 2; i <= n; ++i) {
    if (loss.elen(i) > et) {
      k = i;
      break;
    }
  }
  const double ls0 = std::log(loss.elsp(k - 1));
  const double le0 = std::log(loss.elen(k - 1));
  const double slope = (std::log(loss.elsp(k)) - ls0) / (std::log(loss.elen(k)) - le0);
  const double s = std::exp(ls0 + slope * (std::log(et) - le0));
  yf = 3.7301 * de * loss.elfac / s;
}

}  // namespace suite
