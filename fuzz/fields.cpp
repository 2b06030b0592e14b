// Fuzz target: the field reader. The first byte picks a layout of the data files and the way
// blanks are read; the rest is one record. Whatever the record, the reading ends, and a
// number it accepts is finite. The whole input is then read list-directed, as the
// stopping-power tables are.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "common/fieldin.h"

using namespace suite;

namespace {

void expect_finite(double v) {
  if (!std::isfinite(v)) std::abort();
}

void read_record_as(unsigned pick, const std::string& line) {
  const Blanks blanks = pick & 1 ? Blanks::not_inside : Blanks::ignored;
  double x[10] = {};
  int n[5] = {};
  std::string a, b;
  bool ok = false;
  switch ((pick >> 1) % 8) {
    case 0:  // a Legendre record
      ok = read_items(line, "(10F8.0)",
                      {InItem(x[0]), InItem(x[1]), InItem(x[2]), InItem(x[3]), InItem(x[4]), InItem(x[5]),
                       InItem(x[6]), InItem(x[7]), InItem(x[8]), InItem(x[9])},
                      nullptr, blanks);
      break;
    case 1:  // a nuclide line
      ok = read_items(line, "(2I3,F4.1,F14.7)", {InItem(n[0]), InItem(n[1]), InItem(x[0]), InItem(x[1])},
                      nullptr, blanks);
      break;
    case 2:  // setup table lines
      ok = read_items(line, "(I5,3X,A36)", {InItem(n[0]), InItem(a)}, nullptr, blanks) &&
           read_items(line, "(8X,A10,1X,A12)", {InItem(a), InItem(b)}, nullptr, blanks);
      break;
    case 3:
      ok = read_items(line, "(5X,I6,3I4,F10.4)",
                      {InItem(n[0]), InItem(n[1]), InItem(n[2]), InItem(n[3]), InItem(x[0])}, nullptr, blanks);
      break;
    case 4:
      ok = read_items(line, "(8X,F7.5)", {InItem(x[0])}, nullptr, blanks);
      break;
    case 5:  // a scratch record
      ok = read_items(line, "(F11.0,F12.0,2F12.0,F9.0,2F12.0)",
                      {InItem(x[0]), InItem(x[1]), InItem(x[2]), InItem(x[3]), InItem(x[4]), InItem(x[5]),
                       InItem(x[6])},
                      nullptr, blanks);
      break;
    case 6:  // headers
      ok = read_items(line, "(I6)", {InItem(n[0])}, nullptr, blanks) &&
           read_items(line, "(E10.3,D12.2)", {InItem(x[0]), InItem(x[1])}, nullptr, blanks);
      break;
    default: {  // one field, every count of implied decimals
      for (int d = 0; d <= 12; ++d) {
        double v = 0;
        if (parse_real_field(line, d, v)) expect_finite(v);
      }
      long long k = 0;
      (void)parse_int_field(line, k);
      return;
    }
  }
  if (ok)
    for (double v : x) expect_finite(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  read_record_as(data[0], text.substr(0, text.find('\n')));

  std::istringstream in(text);
  ListReader list(in, "list");
  for (int k = 0; k < 4096; ++k) {
    double v = 0;
    int i = 0;
    const ListReader::Status s = k % 3 == 2 ? list.next(i) : list.next(v);
    if (s != ListReader::ok) break;
    expect_finite(v);
  }
  return 0;
}
