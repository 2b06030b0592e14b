/*
 * Turns the listing for002.dat, and for contspec the spectrum, into tables of named columns.
 * read_results picks one reader per program; each walks its lines with a Reader, tries the known
 * layouts in turn and builds rows with a RowMaker. Energy lines set the state that the angle lines
 * after them are combined with, so the order of lines matters. A line that fits no layout raises
 * ListingError instead of being skipped, so a changed listing cannot silently lose data.
 */
#include "nsrun/listing.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "common/io.h"
#include "common/readback.h"
#include "output/layouts.h"

using namespace suite;

namespace fs = std::filesystem;

namespace nsrun {

// Returns the first column of that name, or -1, which callers must test before using it as an
// index unless they set up the column themselves.
int Table::col(const std::string& name) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

namespace {

using namespace layouts;

// A listing that cannot be opened ends the reading with a ListingError that names it without its
// directory.
std::vector<std::string> read_lines(const fs::path& p) {
  std::ifstream in(p);
  if (!in) throw ListingError{p.filename().string() + " was not written"};
  std::vector<std::string> out;
  for (std::string l; read_record(in, l);) out.push_back(l);
  return out;
}

// An empty line counts as blank too, since the search then finds nothing.
bool blank(const std::string& l) { return l.find_first_not_of(' ') == std::string::npos; }

Cell cell(const BackField& f) {
  Cell c;
  c.text = f.text;
  c.value = f.value;
  c.stars = f.stars;
  return c;
}

// Fills a row's cells by column name; asterisk fields leave a note.
struct RowMaker {
  const Table& t;
  Row row;
  // The row gets one cell per column at once, so the table's columns must be complete before a
  // RowMaker is made.
  explicit RowMaker(const Table& table) : t(table) { row.cells.resize(table.columns.size()); }
  RowMaker& set(const std::string& name, const Cell& c) {
    const int i = t.col(name);
    // A name the table lacks is ignored on purpose: read_mono sets thickness_keV in both modes,
    // though the column exists only with yields.
    if (i < 0) return *this;
    row.cells[static_cast<std::size_t>(i)] = c;
    if (c.stars) row.notes.push_back(name + " printed as asterisks (value too wide for its field)");
    return *this;
  }
  // The fields of a line into the named columns, in order.
  RowMaker& fields(std::initializer_list<const char*> names, const std::vector<BackField>& f) {
    // Stops at the shorter of the two lists. A recipx line of seven fields thus fills the columns
    // up to partner_energy_MeV and leaves the last two partner cells empty.
    std::size_t k = 0;
    for (const char* n : names)
      if (k < f.size()) set(n, cell(f[k++]));
    return *this;
  }
  RowMaker& set(const std::string& name, const std::string& text) {
    Cell c;
    c.text = text;
    return set(name, c);
  }
};

// A cursor over the lines with the fields of the latest match. It only refers to the lines, so
// they must outlive it.
struct Reader {
  Reader(const std::vector<std::string>& l, std::string name) : lines(l), file(std::move(name)) {}
  const std::vector<std::string>& lines;
  std::string file;
  std::size_t i = 0;
  std::vector<BackField> f;

  // f is reused by each attempt, so values needed later must be copied out before the next match.
  // i must be below the number of lines.
  bool match(Layout layout, int record = 0) { return read_back(lines[i], layout, f, record); }
  // One record of a layout.
  struct Record {
    Layout layout;
    int record;
  };
  // For headings and remarks whose fields are not needed: the line is accepted as known and
  // nothing is stored.
  bool any(std::initializer_list<Record> known) {
    for (const Record& k : known)
      if (match(k.layout, k.record)) return true;
    return false;
  }
  [[noreturn]] void unknown() const {
    // i counts from 0 while the message counts lines from 1.
    throw ListingError{file + " line " + std::to_string(i + 1) +
                       " has no layout nsrun knows: \"" + lines[i] + "\""};
  }
};

// Writes into the most recent energy row, because such lines follow the energy they belong to.
// Before the first energy, or when the table has no such column, the value is dropped.
void put_sum(Table& energies, const char* name, const Cell& c) {
  if (energies.rows.empty()) return;
  const int k = energies.col(name);
  if (k >= 0) energies.rows.back().cells[static_cast<std::size_t>(k)] = c;
}

// Handles lines shared by several programs; true means the line is used up and the caller goes on
// to the next. A series value goes to the latest energy row and also into res, where a later one
// replaces an earlier one. The layouts in the last statement are recognised but not kept.
bool common_lines(Reader& rd, Table& energies, Results& res) {
  if (rd.match(kYieldLine)) {
    put_sum(energies, "series_yield_n_per_sr_pC", cell(rd.f[1]));
    res.yield_line = rd.lines[rd.i];
    res.yield_per_pc = rd.f[1].value;
    return true;
  }
  if (rd.match(kTotalLine)) {
    put_sum(energies, "series_total_n_per_pC", cell(rd.f[0]));
    res.total_per_pc = rd.f[0].value;
    return true;
  }
  return rd.any({{kBelowEnergy, 0}, {kBelowThreshold, 0}, {kDoubleValued, 0}, {kDoubleValued, 1},
                 {kOutOfRange, 0}});
}

// Two rows of one energy at the same laboratory angle are the two branches: the one with the
// lower neutron energy is the low-energy branch.
void mark_branches(Table& t, std::size_t first) {
  // The table must have these three columns, as the one set up by read_mono does.
  const auto a = static_cast<std::size_t>(t.col("angle_lab_deg"));
  const auto e = static_cast<std::size_t>(t.col("neutron_energy_MeV"));
  const auto b = static_cast<std::size_t>(t.col("branch"));
  // Rows start as high, so an angle listed once needs no second look. Two rows at 30.00 deg with
  // 1.2 and 0.4 MeV leave the first high and make the second low.
  for (std::size_t i = first; i < t.rows.size(); ++i) t.rows[i].cells[b].text = "high";
  for (std::size_t i = first; i < t.rows.size(); ++i)
    for (std::size_t j = i + 1; j < t.rows.size(); ++j)
      if (t.rows[i].cells[a].text == t.rows[j].cells[a].text) {
        const bool i_low = t.rows[i].cells[e].value < t.rows[j].cells[e].value;
        t.rows[i_low ? i : j].cells[b].text = "low";
      }
}

// Reads monoprod and monoprev listings. block is the index of the first result row of the current
// energy, so that branches are compared within one energy only.
void read_mono(const std::vector<std::string>& lines, bool yields, Results& res) {
  Table& t = res.results;
  Table& en = res.energies;
  t.columns = {"energy_MeV", "angle_lab_deg", "xs_lab_mb_sr", "neutron_energy_MeV",
               "angle_cm_deg", "xs_cm_mb_sr", "branch"};
  en.columns = {"energy_MeV", "xs_int_mb"};
  // The yield columns go at the end of each table, after those present in both modes.
  if (yields) {
    t.columns.insert(t.columns.end(), {"thickness_keV", "yield_n_per_sr_pC"});
    en.columns.insert(en.columns.end(), {"thickness_keV", "yield_10keV_n_per_pC",
                                         "series_yield_n_per_sr_pC", "series_total_n_per_pC"});
  }
  Reader rd(lines, "for002.dat");
  Cell energy, thickness;
  std::size_t block = 0;
  for (; rd.i < lines.size(); ++rd.i) {
    if (blank(lines[rd.i])) continue;
    if (rd.match(kMonoReaction)) {
      res.reaction = rd.f[0].text;
      continue;
    }
    if (rd.match(kMonoIncident, 1)) {
      // The rows of the previous energy are complete only now, so they are marked before block
      // moves on to the new one. At the first energy the block is still empty.
      mark_branches(t, block);
      block = t.rows.size();
      energy = cell(rd.f[0]);
      // Cleared so that an energy without a thickness heading does not take over the thickness of
      // the one before.
      thickness = Cell{};
      en.rows.push_back(RowMaker(en).set("energy_MeV", energy).set("xs_int_mb", cell(rd.f[1])).row);
      continue;
    }
    if (rd.match(kMonoYield)) {
      put_sum(en, "yield_10keV_n_per_pC", cell(rd.f[0]));
      continue;
    }
    if (rd.match(kMonoThickHead1, 1)) {
      thickness = cell(rd.f[0]);
      put_sum(en, "thickness_keV", thickness);
      continue;
    }
    // Headings and reminders have to be listed here, or they would end in unknown() below.
    if (rd.any({{kMonoTotal, 0}, {kMonoHead1, 1}, {kMonoHead2, 0}, {kMonoHead3, 0},
                {kMonoThickHead2, 0}, {kMonoThickHead3, 0}, {kMonoThickHead4, 0},
                {kMonoReminder, 1}}))
      continue;
    if (common_lines(rd, en, res)) continue;
    bool angle = false;
    for (Layout l : kMonoAngle) {
      if (!rd.match(l)) continue;
      // The field count must agree with the mode too: six with the yield, five without. A layout
      // that fits with another count is passed over for the next.
      if (rd.f.size() != (yields ? 6u : 5u)) continue;
      RowMaker m(t);
      // Without yields the thickness has no column and the sixth name has no field, so the same
      // call serves both modes.
      m.set("energy_MeV", energy)
          .set("thickness_keV", thickness)
          .fields({"angle_lab_deg", "xs_lab_mb_sr", "neutron_energy_MeV", "angle_cm_deg",
                   "xs_cm_mb_sr", "yield_n_per_sr_pC"},
                  rd.f);
      t.rows.push_back(m.row);
      angle = true;
      break;
    }
    if (!angle) rd.unknown();
  }
  // No further energy line follows the last block, so it is marked here.
  mark_branches(t, block);
}

// Reads recipx listings. The branch comes from the sign on each line, so no comparison between
// rows is needed as in read_mono.
void read_recip(const std::vector<std::string>& lines, Results& res) {
  Table& t = res.results;
  Table& en = res.energies;
  t.columns = {"energy_MeV", "angle_cm_deg", "angle_lab_deg", "particle_energy_MeV",
               "solid_angle_ratio", "xs_lab_mb_sr", "partner_angle_lab_deg",
               "partner_energy_MeV", "partner_solid_angle_ratio", "partner_xs_lab_mb_sr",
               "branch"};
  en.columns = {"energy_MeV", "source_energy_MeV", "xs_int_mb"};
  Reader rd(lines, "for002.dat");
  Cell energy;
  for (; rd.i < lines.size(); ++rd.i) {
    if (blank(lines[rd.i])) continue;
    if (rd.match(kRecipReaction)) {
      res.reaction = rd.f[0].text;
      continue;
    }
    if (rd.match(kRecipIncident)) {
      // Repeated after a page break ("1"): a new energy only otherwise.
      if (rd.i == 0 || lines[rd.i - 1] != "1") {
        // A heading repeated after a page break must not add a second energy row, or the integral
        // values would be split over two rows.
        energy = cell(rd.f[0]);
        en.rows.push_back(RowMaker(en).set("energy_MeV", energy).row);
      }
      continue;
    }
    // The integral cross section comes in two layouts, both with the source energy first.
    if (rd.match(kRecipIntegral[0]) || rd.match(kRecipIntegral[1])) {
      put_sum(en, "source_energy_MeV", cell(rd.f[0]));
      put_sum(en, "xs_int_mb", cell(rd.f[1]));
      continue;
    }
    if (rd.any({{kRecipMasses[0], 0}, {kRecipMasses[1], 0}, {kRecipMasses[2], 0},
                {kRecipMasses[3], 0}, {kRecipCentre, 0}, {kRecipCentre, 1}, {kRecipParts[0], 0},
                {kRecipParts[1], 0}, {kRecipParts[2], 0}, {kRecipParts[3], 0},
                {kRecipHead[0], 1}, {kRecipHead[1], 0}, {kRecipHead[2], 0}, {kRecipPage, 0}}))
      continue;
    if (common_lines(rd, en, res)) continue;
    bool angle = false;
    for (Layout l : kRecipAngle) {
      if (!rd.match(l)) continue;
      // Nine fields include the partner's solid angle ratio and cross section; seven stop at its
      // energy. Another count means that this layout does not apply.
      const bool partner = rd.f.size() == 9;
      if (!partner && rd.f.size() != 7) continue;
      RowMaker m(t);
      m.set("energy_MeV", energy)
          .fields({"angle_cm_deg", "angle_lab_deg", "particle_energy_MeV", "solid_angle_ratio",
                   "xs_lab_mb_sr", "partner_angle_lab_deg", "partner_energy_MeV",
                   "partner_solid_angle_ratio", "partner_xs_lab_mb_sr"},
                  rd.f);
      if (!partner)
        m.row.notes.push_back("partner at rest in the laboratory: no solid angle nor cross section");
      // The solid-angle ratio is negative on the low-energy branch.
      m.set("branch", rd.f[3].value < 0 ? "low" : "high");
      t.rows.push_back(m.row);
      angle = true;
      break;
    }
    if (!angle) rd.unknown();
  }
}

// Reads the contspec listing, where each beam energy is a step of the slowing beam. Rows go to the
// energies table alone, one per angle line; the results table is left for read_spectrum.
void read_white(const std::vector<std::string>& lines, Results& res) {
  Table& en = res.energies;
  en.columns = {"energy_MeV", "xs_int_mb", "thickness_keV", "angle_lab_deg", "xs_lab_mb_sr",
                "neutron_energy_MeV", "yield_n_per_sr_pC", "series_yield_n_per_sr_pC",
                "series_total_n_per_pC"};
  Reader rd(lines, "for002.dat");
  Cell energy, xs, thickness;
  for (; rd.i < lines.size(); ++rd.i) {
    if (blank(lines[rd.i])) continue;
    if (rd.match(kWhiteIncident)) {
      energy = cell(rd.f[0]);
      // Steps are counted at the energy line, so a step without an angle line still counts and
      // still sets last_beam, though it gives no row.
      ++res.steps;
      res.last_beam = energy.value;
      xs = cell(rd.f[1]);
      thickness = Cell{};
      continue;
    }
    if (rd.match(kWhiteHead1)) {
      thickness = cell(rd.f[0]);
      continue;
    }
    if (rd.any({{kWhiteHead2, 0}, {kWhiteHead3, 0}, {kWhiteHead4, 0}})) continue;
    if (common_lines(rd, en, res)) continue;
    if (rd.match(kWhiteAngle) && rd.f.size() == 4) {
      // Step values are held until this line because the row is made only here, when the angle
      // fields are known.
      en.rows.push_back(RowMaker(en)
                            .set("energy_MeV", energy)
                            .set("xs_int_mb", xs)
                            .set("thickness_keV", thickness)
                            .fields({"angle_lab_deg", "xs_lab_mb_sr", "neutron_energy_MeV",
                                     "yield_n_per_sr_pC"},
                                    rd.f)
                            .row);
      continue;
    }
    rd.unknown();
  }
}

// Reads the spectrum points into the results table and keeps the group lines as text. Which group
// a point belongs to is settled only after the last line.
void read_spectrum(const std::vector<std::string>& lines, const std::string& name,
                   Results& res) {
  Table& t = res.results;
  t.columns = {"neutron_energy_MeV", "spectrum_n_per_MeV_sr_uC", "group"};
  Reader rd(lines, name);
  bool low = false;
  for (; rd.i < lines.size(); ++rd.i) {
    const std::string& l = lines[rd.i];
    if (blank(l) || l == " @@@@") continue;
    if (rd.match(kSpcPoint)) {
      t.rows.push_back(
          RowMaker(t).fields({"neutron_energy_MeV", "spectrum_n_per_MeV_sr_uC"}, rd.f).row);
      continue;
    }
    if (rd.match(kSpcLow)) {
      // Remembered only as a flag, since the split below depends on the total number of points.
      low = true;
      res.group_lines.push_back(l);
      continue;
    }
    if (rd.match(kSpcHigh)) {
      res.group_lines.push_back(l);
      continue;
    }
    if (rd.match(kSpcAverage, 1)) {
      res.group_lines.push_back(l);
      continue;
    }
    // Comment lines are passed over, except the one that states beam energy, angle and exit
    // energy. If that one does not fit its layout, the three values in res are left as they were.
    if (l.rfind("!: ", 0) == 0) {
      // "!: name  beam MeV angle deg, beam exits w/ energy MeV" and the notes.
      if (l.find(" beam exits w/") != std::string::npos) {
        std::vector<BackField> f;
        if (read_back(l, "('!: ',A4,F12.6,' MeV',F6.2,' deg, beam exits w/',F12.6,' MeV')", f) &&
            f.size() == 4) {
          res.beam = f[1].value;
          res.angle = f[2].value;
          res.exit_energy = f[3].value;
        }
      }
      continue;
    }
    rd.unknown();
  }
  // Two groups: the low-energy group's rows come first, then as many of the high group.
  res.groups = low ? 2 : 1;
  // With 200 points in two groups, rows 0 to 99 are low and 100 to 199 high; with one group n
  // covers the whole table and the rows are all high.
  const std::size_t n = low ? t.rows.size() / 2 : t.rows.size();
  const int g = t.col("group");
  for (std::size_t i = 0; i < t.rows.size(); ++i)
    t.rows[i].cells[static_cast<std::size_t>(g)].text = (low && i < n) ? "low" : "high";
}

}  // namespace

// for002.dat is read first for each program, so a run without it throws before a table is filled.
// yields matters only to monoprod and monoprev, spectrum_file only to contspec.
Results read_results(Prog prog, const std::string& dir, bool yields,
                     const std::string& spectrum_file) {
  Results res;
  const auto listing = read_lines(fs::path(dir) / "for002.dat");
  switch (prog) {
    case Prog::monoprod:
    case Prog::monoprev: read_mono(listing, yields, res); break;
    case Prog::recipx: read_recip(listing, res); break;
    case Prog::contspec:
      read_white(listing, res);
      // Without a spectrum name the results table stays without columns and only the energies
      // table is filled.
      if (!spectrum_file.empty()) {
        res.spectrum_file = spectrum_file;
        read_spectrum(read_lines(fs::path(dir) / spectrum_file), spectrum_file, res);
      }
      break;
  }
  return res;
}

}  // namespace nsrun
