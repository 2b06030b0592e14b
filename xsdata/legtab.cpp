// The Legendre coefficient table of the chosen reaction: loading the window of rows around an
// energy (readtb), clamping a tabulated-energy series to the table (tabdat) and stepping such a
// series exactly onto the tabulated energies (tabsca).
//
// Table file (name char_.legfile): every record is 10F8.0. Header: etmin, etmax, evlo, evhi
// (validity range; <= 0 stands for the table end). Then one row per energy in two records:
// E, sigma0, c0..c7 / c8..c17, with the coefficients normalised to sigma0.
// Every call reads the table from its first record (served from memory while the file is
// unchanged, see LegtabCache).
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "common/array1.h"
#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/records.h"
#include "common/caches.h"
#include "dialogue/dialogue.h"
#include "xsdata/xsdata.h"

namespace suite {

namespace {

// Row energies are decimal numbers of the file, the segment limits are partly computed
// (evlo - 0.0001); the two are equal when they agree to within this margin.
constexpr double kRowMargin = 1e-7;

// Tabulated energies and requested ones of a tabulated series count as equal within this.
constexpr double kScanMargin = 0.0000009;

// The records of the table file as last read are held in caches.legtab; a copy whose file's
// modification time lies within `kSettleTime` of the moment it was read is not trusted.
constexpr auto kSettleTime = std::chrono::seconds(2);

bool blank_record(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// The records of the table file f into records, up to the end of its rows: a blank record where
// a row begins (line 2, 4, ...) ends them, and what follows it is read without being held, so
// that blank lines after the last row cost no memory; text among them is a damaged table.
void hold_records(std::istream& f, const std::string& name, std::vector<std::string>& records) {
  std::string line;
  std::size_t line_no = 0;
  bool rows_ended = false;
  while (read_record(f, line)) {
    ++line_no;
    if (rows_ended) {
      if (!blank_record(line))
        io_error(name, "line " + std::to_string(line_no) +
                           ": text after a blank line that ends the rows: only blank lines may follow "
                           "the last row");
      continue;
    }
    if (line_no % 2 == 0 && blank_record(line)) {
      rows_ended = true;
      continue;
    }
    records.push_back(line);
  }
}

}  // namespace

// The records of file `name`, read again unless the copy held is of the same file and the file
// is unchanged: one stat at every entry. A file that cannot be opened ends the run as it always
// did.
LegtabCache& table_records(const std::string& name) {
  struct stat st {};
  const bool known = ::stat(name.c_str(), &st) == 0;
  const std::int64_t mtime =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  LegtabCache& t = caches.legtab;
  if (known && t.settled && t.device == st.st_dev && t.inode == st.st_ino && t.size == st.st_size &&
      t.mtime == mtime)
    return t;

  std::ifstream f;
  open_input(f, name);
  t = LegtabCache{};
  hold_records(f, name, t.records);
  t.parsed.assign(t.records.size(), 0);
  t.values.resize(t.records.size());
  if (known) {
    t.device = st.st_dev;
    t.inode = st.st_ino;
    t.size = st.st_size;
    t.mtime = mtime;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    t.settled = now - mtime > std::chrono::nanoseconds(kSettleTime).count();
  }
  return t;
}

bool record_values(LegtabCache& t, std::size_t k, std::string* why) {
  // A record known not to be numbers is read again only to say why.
  if (t.parsed[k] == 0 || (t.parsed[k] < 0 && why != nullptr)) {
    std::array<double, 10>& v = t.values[k];
    t.parsed[k] = read_items(t.records[k], "(10F8.0)",
                             {InItem(v[0]), InItem(v[1]), InItem(v[2]), InItem(v[3]), InItem(v[4]),
                              InItem(v[5]), InItem(v[6]), InItem(v[7]), InItem(v[8]), InItem(v[9])},
                             why, Blanks::not_inside)
                      ? 1
                      : -1;
  }
  return t.parsed[k] > 0;
}

namespace {

struct TableFile {
  std::string name;
  LegtabCache& text;
  int recno = 0;

  TableFile() : name(trim_right(char_.legfile)), text(table_records(name)) {}

  const std::string& next_record() {
    if (static_cast<std::size_t>(recno) >= text.records.size()) {
      io_error(name, "ends at record " + std::to_string(recno) + " before a row that is needed");
    }
    return text.records[static_cast<std::size_t>(recno++)];
  }

  // Header fields 1..n (n <= 4).
  void header(double& etmin, double& etmax, double& evlo, double& evhi) {
    const std::string& line = next_record();
    if (!read_items(line, "(4F8.0)", {InItem(etmin), InItem(etmax), InItem(evlo), InItem(evhi)},
                    nullptr, Blanks::not_inside))
      bad_record();
  }
  void header(double& etmin, double& etmax) {
    const std::string& line = next_record();
    if (!read_items(line, "(2F8.0)", {InItem(etmin), InItem(etmax)}, nullptr, Blanks::not_inside))
      bad_record();
  }

  // One table row of 20 values (two records) into row `row` of the coefficient window.
  void row_into_window(int row) {
    Arr1<double, 20> v;
    read_ten(v, 0);
    read_ten(v, 10);
    for (int j = 1; j <= 20; ++j) int_.legtab(row, j) = v(j);
  }

  // One table row; only its energy is kept.
  double row_energy() {
    Arr1<double, 20> v;
    read_ten(v, 0);
    read_ten(v, 10);
    return v(1);
  }

  // The ten numbers of the next record; each record is read as numbers once per copy.
  void read_ten(Arr1<double, 20>& v, int off) {
    next_record();
    const auto k = static_cast<std::size_t>(recno - 1);
    if (!readable(k)) bad_record();
    const std::array<double, 10>& x = text.values[k];
    for (int j = 1; j <= 10; ++j) v(off + j) = x[static_cast<std::size_t>(j - 1)];
  }

  // Reading the table the cheap way. Row k is records 2k and 2k+1 (the header is record 1).
  // Where the row energies never decrease, the first row at or above an energy is found by
  // bisection among the rows already known to be readable; every skip below lands exactly where
  // reading row by row would, and leaves every row it cannot vouch for to be read as before.
  bool index_rows() {
    LegtabCache& x = text;
    if (!x.indexed) {
      x.indexed = true;
      for (std::size_t r = 1; r + 1 < x.records.size(); r += 2) {
        if (!(readable(r) && readable(r + 1))) break;
        const double e = x.values[r][0];
        if (!x.row_energy.empty() && e < x.row_energy.back()) x.ascending = false;
        x.row_energy.push_back(e);
      }
    }
    return x.ascending;
  }
  bool readable(std::size_t k) { return record_values(text, k); }
  int rows_known() const { return static_cast<int>(text.row_energy.size()); }
  int next_row() const { return recno / 2 + 1; }  // at a row boundary (recno odd)
  void seek_row(int k) { recno = 2 * k - 1; }
  // First row k >= from (k <= rows_known()) with energy >= e, or 0 when there is none among them.
  int first_row_at_or_above(int from, double e) const {
    const auto& re = text.row_energy;
    if (from > rows_known()) return 0;
    const auto it = std::lower_bound(re.begin() + (from - 1), re.end(), e);
    return it == re.end() ? 0 : static_cast<int>(it - re.begin()) + 1;
  }

  // Before loading the first window row: passes over the rows below e that reading would pass.
  void skip_rows_below(double e) {
    if (recno % 2 != 1 || !index_rows()) return;
    const int k = first_row_at_or_above(next_row(), e);
    if (k > 0) seek_row(k);
  }

  // The window holds rows r .. r+9 and slides one row at a time while row r+5 lies below en and
  // row r+9 below etop: moves it at once to the row where the sliding would stop.
  void slide_window(double en, double etop) {
    if (recno % 2 != 1 || !index_rows()) return;
    const int r = next_row() - 10;
    if (r < 1) return;
    const int ka = first_row_at_or_above(r + 5, en);
    const int kb = first_row_at_or_above(r + 9, etop);
    int stop = 0;
    if (ka > 0) stop = ka - 5;
    if (kb > 0 && (stop == 0 || kb - 9 < stop)) stop = kb - 9;
    if (stop <= r || stop + 9 > rows_known()) return;
    seek_row(stop);
    for (int i = 1; i <= 10; ++i) row_into_window(i);
  }

  [[noreturn]] void bad_record() {
    io_error(name, "record " + std::to_string(recno) + " is not a record of ten numbers (10F8.0)");
  }
};

}  // namespace

namespace {

// Rows of a table held in memory, read as TableFile reads the file.
struct MemoryRows {
  const LegRows& t;
  std::size_t next = 0;

  void row_into_window(int row) {
    if (next >= t.rows.size()) io_error("(table in memory)", "ends before a row that is needed");
    for (int j = 1; j <= 20; ++j) int_.legtab(row, j) = t.rows[next][static_cast<std::size_t>(j - 1)];
    ++next;
  }
  // Rows in memory are read one by one: nothing to skip ahead.
  void skip_rows_below(double) {}
  void slide_window(double, double) {}
};

// The window of rows for en from a table whose header is etmin, etmax, evlo, evhi, read row by
// row from its start.
template <class Rows>
void load_window(Rows& t, double etmin, double etmax, double evlo, double evhi, int& npts,
                 const double& en, int& idleg) {
  npts = 10;
  if (evlo <= 0) evlo = etmin;
  if (evhi <= 0) evhi = etmax;

  ausg.legout = (en < evlo || en > evhi) ? 1 : 0;

  // Energies of the rows that may be loaded: the segment of en, or the whole table end
  // when en lies beyond the validity range.
  double emaxl = en > evhi ? etmax : evhi;
  double eminl = en < evlo ? etmin : evlo;

  if (etmin > en) idleg = 1;
  if (etmax < en) idleg = 2;

  if (idleg == 0) {
    // Within 0.00005 MeV beyond a validity limit the energy still belongs to the neighbouring
    // segment as well: its window spans both.
    if (evhi != etmax && en > evhi + 0.00005) eminl = evhi + 0.0001;
    if (evlo != etmin && en < evlo - 0.00005) emaxl = evlo - 0.0001;
    if (emaxl <= eminl) stop_run(" EMINL - EMAXL mess up");
  }

  bool at_top = false;  // a loaded row lies at emaxl: loading ends there
  for (int i = 1; i <= 10; ++i) {
    npts = i;
    if (i == 1) t.skip_rows_below(eminl - kRowMargin);
    t.row_into_window(i);
    while (int_.legtab(1, 1) < eminl - kRowMargin) t.row_into_window(i);
    if (std::fabs(int_.legtab(i, 1) - emaxl) < kRowMargin) {
      at_top = true;
      break;
    }
  }

  if (!at_top) {
    // Ten rows and none at emaxl: slide until the sixth row reaches en (five rows below it)
    // or the last row reaches emaxl.
    t.slide_window(en, emaxl - kRowMargin);
    while (int_.legtab(6, 1) < en && int_.legtab(10, 1) < emaxl - kRowMargin) {
      for (int i = 1; i <= 9; ++i) {
        for (int j = 1; j <= 20; ++j) int_.legtab(i, j) = int_.legtab(i + 1, j);
      }
      t.row_into_window(10);
    }
  }

  // Normalised coefficients to absolute ones (mb/sr).
  for (int i = 1; i <= npts; ++i) {
    for (int j = 3; j <= 20; ++j) int_.legtab(i, j) *= int_.legtab(i, 2);
  }
}

}  // namespace

void readtb(int& npts, const double& en, int& idleg) {
  TableFile t;
  double etmin = 0, etmax = 0, evlo = 0, evhi = 0;
  t.header(etmin, etmax, evlo, evhi);
  load_window(t, etmin, etmax, evlo, evhi, npts, en, idleg);
}

void readtb_rows(const LegRows& table, int& npts, const double& en, int& idleg) {
  MemoryRows t{table};
  load_window(t, table.etmin, table.etmax, table.evlo, table.evhi, npts, en, idleg);
}

void table_range(double& etmin, double& etmax, const int& iinv) {
  {
    TableFile t;
    t.header(etmin, etmax);
  }
  if (iinv == 1) {
    const double r = blank.amass(2) / blank.amass(1);
    etmin /= r;
    etmax /= r;
  }
}

void tabdat(double& e, const double& step, double& etop, const int& iinv, int& iover,
            double& dekev, double& yfac, int& kstep) {
  double ea = std::fabs(e);
  // A maximum typed below the start energy acts as an increment.
  etop = std::fabs(step) > std::fabs(e) ? std::fabs(step) : std::fabs(e) + std::fabs(step);

  if (e <= 0) {
    // Neutron-energy limits at 0 degrees: convert both into projectile energies.
    int irecip = 0, nosetup = 0, iquiet = 1, ineu = 1, imode = 1, kgroup = 0;
    int iloss = kConvertOnly;
    int idbl = 0;
    double yang1 = 0, step0 = 0;
    for (int k = 1; k <= 2; ++k) {
      double eabs = k == 1 ? ea : etop;
      step0 = 0;
      neueng(irecip, nosetup, eabs, step0, e, iquiet, iinv, iover, dekev, yfac, kstep, ineu, iloss,
             imode, yang1, kgroup, idbl);
      if (iloss != kConvertOnly) {
        write_record(std::cout, "(' Neutron energy limits could not be converted into projectile values')");
        if (listing.is_open()) listing.close();
        stop_run(" ERROR in PROJECTILE energy");
      }
      if (k == 1) {
        ea = e;
      } else {
        etop = e;
      }
    }
  }

  double etmin = 0, etmax = 0;
  table_range(etmin, etmax, iinv);

  if (ea > etmax || etop < etmin) {
    write_record(std::cout, "(' Desired energies Outside LEGENDRE tables')");
    if (listing.is_open()) listing.close();
    stop_run(" NO cross section DATA");
  }
  if (ea < etmin) ea = etmin;
  if (etop > etmax) etop = etmax;
  e = ea;
}

void tabsca(const double& etop_in, double& e, double& step, int& nstep, const int& iinv) {
  double etop = etop_in;
  double r = 1;
  if (iinv == 1) {
    r = blank.amass(2) / blank.amass(1);
    e *= r;
    etop *= r;
  }

  {
    TableFile t;
    double etmin = 0, etmax = 0;
    t.header(etmin, etmax);
    if (std::fabs(e - etmax) < kScanMargin) e = etmax;
    if (e == etmax) {
      step = 0;
    } else {
      // A: the tabulated energy under consideration, B: the one after it; t_want: the request,
      // moved onto a tabulated energy that lies within the margin of it.
      double a = t.row_energy();
      double t_want = e;
      if (std::fabs(e - a) < kScanMargin) t_want = a;
      double b = t.row_energy();
      if (std::fabs(e - b) < kScanMargin) t_want = b;
      for (;;) {
        if (a >= t_want) break;
        if (etop + kScanMargin <= b) break;
        a = b;
        // The last row of the table: nothing follows it, the series ends here.
        if (std::fabs(a - etmax) < kScanMargin) {
          a = etmax;
          break;
        }
        b = t.row_energy();
        if (std::fabs(e - a) < kScanMargin) t_want = a;
      }
      e = a;
      step = (etop + kScanMargin > b) ? b - e : 0;
      if (std::fabs(e - etmax) < kScanMargin) {
        e = etmax;
        step = 0;
      }
    }
  }

  if (iinv == 1) {
    e /= r;
    step /= r;
  }
  nstep = 1;
}

}  // namespace suite
