// The Legendre coefficient table of the chosen reaction, checked as a whole when the reaction
// is chosen. The procedures that use the table read only the rows they need, energy by energy;
// a table whose header contradicts its rows, or whose rows are out of order, would give them
// silently wrong windows (or a series that never ends), so it is refused before any energy is
// asked for.
#include <string>
#include <vector>

#include "common/fieldin.h"
#include "common/io.h"
#include "common/caches.h"
#include "xsdata/xsdata.h"

namespace suite {

namespace {

// MeV: a header energy and a row energy are the same energy when they agree to within this,
// the margin within which readtb takes a row as lying at a segment limit. Two different
// energies written in 8 columns differ by more.
constexpr double kSameEnergy = 1e-7;

bool blank_record(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// The text of 8-column field k (1-based) of a record, without its blanks, for messages.
std::string field_text(const std::string& line, int k) {
  const std::size_t from = static_cast<std::size_t>(8 * (k - 1));
  std::string f = from < line.size() ? line.substr(from, 8) : std::string();
  const std::size_t a = f.find_first_not_of(' ');
  // Built by appending: gcc 12 at -O3 gives a false -Wrestrict for "'" + text.
  std::string quoted(1, '\'');
  if (a != std::string::npos) quoted += trim_right(f.substr(a));
  quoted += '\'';
  return quoted;
}

struct Checked {
  std::string name;
  LegtabCache& table;  // the records as the readers hold them, and their values once read
  const std::vector<std::string>& lines = table.records;

  [[noreturn]] void refuse(std::size_t line_no, const std::string& what) const {
    io_error(name, "line " + std::to_string(line_no) + ": " + what);
  }

  // One record of ten 8-column numbers; the first value comes back in e. The values are kept
  // for the readers, which then need not read the record again.
  void record(std::size_t line_no, const char* which, double& e) const {
    const std::size_t k = line_no - 1;
    std::string why;
    if (!record_values(table, k, &why))
      refuse(line_no, std::string(which) + " of a row is not ten numbers of 8 columns: " + why);
    e = table.values[k][0];
  }
};

bool same(double a, double b) { return a - b < kSameEnergy && b - a < kSameEnergy; }

}  // namespace

// Header fields are numbers, etmin and etmax are the energies of the first and last row, the
// validity limits are 0 or inside [etmin, etmax], every row is two records of ten numbers, row
// energies rise strictly, and only blank lines follow the last row.
void legchk(const std::string& name) {
  Checked t{name, table_records(name)};
  if (t.lines.empty()) io_error(name, "is empty: no header record");

  double etmin = 0, etmax = 0, evlo = 0, evhi = 0;
  std::string why;
  if (!read_items(t.lines[0], "(4F8.0)", {InItem(etmin), InItem(etmax), InItem(evlo), InItem(evhi)},
                  &why, Blanks::not_inside))
    t.refuse(1, "header (etmin, etmax, evlo, evhi) is not four numbers of 8 columns: " + why);

  // Rows: two records each, from line 2 on. The table ends at the first row place that is a
  // blank line; only blank lines may follow it.
  const std::size_t n = t.lines.size();
  std::size_t first_row = 0, last_row = 0;  // line numbers of the first records
  double e_first = 0, e_last = 0;
  std::size_t k = 2;
  for (; k <= n && !blank_record(t.lines[k - 1]); k += 2) {
    double e = 0, unused = 0;
    t.record(k, "first record", e);
    if (k + 1 > n) t.refuse(k, "the table ends after the first record of a row (a row is two records)");
    t.record(k + 1, "second record", unused);
    if (first_row == 0) {
      first_row = k;
      e_first = e;
    } else if (!(e > e_last)) {
      t.refuse(k, "row energy " + field_text(t.lines[k - 1], 1) +
                      " does not rise above the energy of the row before, " +
                      field_text(t.lines[last_row - 1], 1) + " (line " + std::to_string(last_row) +
                      "): row energies must rise strictly");
    }
    last_row = k;
    e_last = e;
  }
  for (; k <= n; ++k)
    if (!blank_record(t.lines[k - 1]))
      t.refuse(k, "text after a blank line that ends the rows: only blank lines may follow the last row");
  if (first_row == 0) t.refuse(1, "the header is followed by no rows");

  const std::string hdr = t.lines[0];
  if (!same(etmin, e_first))
    t.refuse(1, "etmin " + field_text(hdr, 1) + " is not the energy of the first row, " +
                    field_text(t.lines[first_row - 1], 1) + " (line " + std::to_string(first_row) + ")");
  if (!same(etmax, e_last))
    t.refuse(1, "etmax " + field_text(hdr, 2) + " is not the energy of the last row, " +
                    field_text(t.lines[last_row - 1], 1) + " (line " + std::to_string(last_row) + ")");

  // Validity limits: 0 (the table end) or an energy of the table's range.
  const auto inside = [&](double v) { return v == 0 || (v > etmin - kSameEnergy && v < etmax + kSameEnergy); };
  if (!inside(evlo))
    t.refuse(1, "lower validity limit evlo " + field_text(hdr, 3) + " is neither 0 nor inside etmin " +
                    field_text(hdr, 1) + " to etmax " + field_text(hdr, 2));
  if (!inside(evhi))
    t.refuse(1, "upper validity limit evhi " + field_text(hdr, 4) + " is neither 0 nor inside etmin " +
                    field_text(hdr, 1) + " to etmax " + field_text(hdr, 2));
  const double lo = evlo == 0 ? etmin : evlo;
  const double hi = evhi == 0 ? etmax : evhi;
  if (!(lo < hi + kSameEnergy))
    t.refuse(1, "lower validity limit evlo " + field_text(hdr, 3) + " lies above the upper one, evhi " +
                    field_text(hdr, 4));
}

}  // namespace suite
