/*
 * Compares what was asked for with what the listing gave, and writes the differences into the two
 * result tables. mark_gaps takes cone and double-value statements from the screen text, finds the
 * block of result rows for each listed energy, inserts rows for the absent angles and adds the
 * branch advice. add_requested appends one column to both tables, linking rows to requests through
 * the printed energy text. Rows inserted by mark_gaps get their requested energy only if
 * add_requested runs after it, since it fills the rows present at that moment.
 */
#include "nsrun/gaps.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "common/readback.h"
#include "nsrun/options.h"

using namespace suite;

namespace nsrun {

namespace {

// Screen lines of the programs that say where the cross sections are double valued.
constexpr char kConeAt[] = "(' At',F9.3,' MeV half opening angle of CONE is',F7.3,' degrees')";
constexpr char kBetween[] =
    "(' Between ',F10.6,' and ',F10.6,' MeV LAB cross sections ','are double valued')";

struct Cone {
  double energy = 0, angle = 0;  // MeV; half opening angle, deg
};

// lo and hi mean something only while range is true. Cones are kept in screen order.
struct Screen {
  std::vector<Cone> cones;
  bool range = false;            // the double-valued range of beam energies is known
  double lo = 0, hi = 0;         // MeV
};

// Tries both layouts on each line and skips lines that fit neither. Several cone lines add up,
// while a later range line replaces an earlier one.
Screen read_screen(const std::string& text) {
  Screen s;
  std::istringstream in(text);
  std::vector<BackField> f;
  for (std::string l; std::getline(in, l);) {
    // Screen text may end its lines with CR LF, and getline removes only the LF.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (read_back(l, kConeAt, f) && f.size() == 2) s.cones.push_back({f[0].value, f[1].value});
    if (read_back(l, kBetween, f) && f.size() == 2) {
      s.range = true;
      s.lo = f[0].value;
      s.hi = f[1].value;
    }
  }
  return s;
}

// Half a unit of the last digit printed: how far the printed text may lie from the value.
double half_unit(const std::string& text) { return 0.5 * std::pow(10.0, -decimal_places(text)); }

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The name must exist in the table: col returns -1 for an unknown one, and the cast would turn
// that into a huge index.
std::size_t column(const Table& t, const char* name) {
  return static_cast<std::size_t>(t.col(name));
}

}  // namespace

std::vector<std::string> mark_gaps(Prog prog, const Asked& asked, const std::string& screen,
                                   Results& r) {
  std::vector<std::string> run_notes;
  Table& t = r.results;
  Table& en = r.energies;
  // Only tables with a branch column can be checked; a contspec spectrum has none, and the column
  // lookups below rely on this early return.
  if (prog == Prog::contspec || t.col("branch") < 0) return run_notes;
  const Screen s = read_screen(screen);
  const std::size_t ecol = column(t, "energy_MeV");
  const std::size_t bcol = column(t, "branch");
  const std::size_t acol = column(t, asked.cm ? "angle_cm_deg" : "angle_lab_deg");
  const char* frame = asked.cm ? "centre-of-mass" : "laboratory";
  for (Row& erow : en.rows) {
    const Cell& energy = erow.cells[column(en, "energy_MeV")];
    if (energy.empty()) continue;
    // The rows of this energy: one block, in the listing's order.
    std::size_t first = t.rows.size(), last = first;
    // Rows are matched by the printed text, not the number, so two energies that print differently
    // stay apart. first stays at the table's size until a row matches; with no match the block is
    // empty and sits at the end, where gap rows are then appended.
    for (std::size_t i = 0; i < t.rows.size(); ++i)
      if (t.rows[i].cells[ecol].text == energy.text) {
        if (first == t.rows.size()) first = i;
        last = i + 1;
      }
    if (first == t.rows.size()) first = last = t.rows.size();
    const Cone* cone = nullptr;
    for (const Cone& c : s.cones)
      if (std::fabs(c.energy - energy.value) <= 0.0005 + half_unit(energy.text)) cone = &c;
    // Either a cone line for this energy or a beam energy inside the screen's range counts. The
    // range ends are widened by half a printed digit, so an energy rounded just past an end still
    // belongs to it.
    const bool double_valued =
        cone || (prog != Prog::recipx && s.range && energy.value >= s.lo - half_unit(energy.text) &&
                 energy.value <= s.hi + half_unit(energy.text));

    for (const double a : asked.angles) {
      bool listed = false;
      std::size_t at = first;
      for (std::size_t i = first; i < last; ++i) {
        const Cell& c = t.rows[i].cells[acol];
        if (c.empty()) continue;
        // 0.005 is half a unit of the second decimal: 12.345 asked and 12.35 printed are the same
        // angle. The small relative term absorbs binary rounding at exactly that distance.
        if (std::fabs(c.value - a) <= 0.005 + 1e-9 * a) listed = true;
        // The gap goes after the last row with a smaller angle that is not on the low branch. With
        // high rows at 0, 10 and 30 deg, a missing 20 goes between 10 and 30; with no smaller
        // angle it goes to the start of the block.
        if (t.rows[i].cells[bcol].text != "low" && c.value < a) at = i + 1;
      }
      if (listed) continue;
      // Cells not set here stay empty, the branch cell among them, so a gap row counts neither as
      // low nor as computed.
      Row gap;
      gap.cells.resize(t.columns.size());
      gap.cells[ecol] = energy;
      gap.cells[acol].text = fixed(a, 2);
      gap.cells[acol].value = a;
      std::string note = std::string("no neutrons at this ") + frame + " angle";
      if (cone && !asked.cm)
        note += ": it lies beyond the emission cone, whose half opening angle is " +
                fixed(cone->angle, 3) + " deg at this energy";
      else if (double_valued && !asked.cm)
        note += ": it lies beyond the emission cone at this energy";
      else
        note += ": the listing has no line for it";
      gap.notes.push_back(note);
      t.rows.insert(t.rows.begin() + static_cast<long>(at), gap);
      // The block has grown by the inserted row. Keeping it inside lets the next angle be placed
      // after it, and an angle asked twice finds the first gap row and adds no second one.
      ++last;
      run_notes.push_back(energy.text + " MeV, " + fixed(a, 2) + " deg: " + note);
    }

    if (!double_valued || asked.cm || first == last) continue;
    bool low = false;
    for (std::size_t i = first; i < last; ++i) low = low || t.rows[i].cells[bcol].text == "low";
    // One low row is enough to show that the second branch was computed at this energy.
    if (low) continue;
    std::string note =
        "the cross sections are double valued at this energy and only the high-energy branch "
        "was computed; for the low-energy branch ";
    // The advice names only the options still lacking. With a range given but no low group, for
    // instance, it asks for --low-group and does not mention --angle-range again.
    if (prog == Prog::recipx)
      note += "give centre-of-mass angles (--cm)";
    else if (!asked.angle_range)
      note += "give the angles with --angle-range and --low-group, or centre-of-mass angles (--cm)";
    else if (!asked.low_group)
      note += "add --low-group, or give centre-of-mass angles (--cm)";
    else
      note += "give centre-of-mass angles (--cm): the low-energy group is offered only when "
              "every angle is at most 90 deg";
    erow.notes.push_back(note);
    run_notes.push_back(energy.text + " MeV: " + note);
  }
  return run_notes;
}

void add_requested(const Asked& asked, Results& r) {
  if (asked.energies.empty()) return;
  Table& en = r.energies;
  Table& t = r.results;
  const std::string name = asked.neutron ? "neutron_energy_requested_MeV" : "energy_requested_MeV";
  const int ecol = en.col("energy_MeV");
  if (ecol < 0) return;
  // The energy of each listed energy: the requested one its printed text stands for. A
  // 0-degree neutron energy is not the beam energy printed: those go by their order.
  std::vector<const double*> match(en.rows.size(), nullptr);
  // With unequal counts the order proves nothing, so no energy is matched and the new cells stay
  // empty.
  if (asked.neutron) {
    if (asked.energies.size() == en.rows.size())
      for (std::size_t i = 0; i < match.size(); ++i) match[i] = &asked.energies[i];
  } else {
    for (std::size_t i = 0; i < en.rows.size(); ++i) {
      const Cell& c = en.rows[i].cells[static_cast<std::size_t>(ecol)];
      if (c.empty()) continue;
      // A printed 2.35 stands for values within 0.005, so a request of 2.3456, 0.0044 away,
      // matches. The factor 1.001 and the relative term keep a request lying exactly on the
      // rounding limit from being lost. Of several candidates the nearest wins, and the first one
      // on a tie.
      const double tolerance = 1.001 * half_unit(c.text) + 1e-12 * std::fabs(c.value);
      for (const double& e : asked.energies)
        if (std::fabs(e - c.value) <= tolerance &&
            (!match[i] || std::fabs(e - c.value) < std::fabs(*match[i] - c.value)))
          match[i] = &e;
    }
  }
  // A null pointer, meaning no match, becomes an empty cell, so each row still gains a cell for
  // the new column.
  const auto requested = [](const double* e) {
    Cell c;
    if (e) {
      c.text = shortest_text(*e);
      c.value = *e;
    }
    return c;
  };
  en.columns.push_back(name);
  for (std::size_t i = 0; i < en.rows.size(); ++i) en.rows[i].cells.push_back(requested(match[i]));
  const int tcol = t.col("energy_MeV");
  t.columns.push_back(name);
  for (Row& row : t.rows) {
    const double* e = nullptr;
    // Without an energy_MeV column, as in a contspec spectrum, the loop does not run and the cell
    // stays empty.
    for (std::size_t i = 0; i < en.rows.size() && tcol >= 0; ++i)
      if (en.rows[i].cells[static_cast<std::size_t>(ecol)].text ==
          row.cells[static_cast<std::size_t>(tcol)].text)
        e = match[i];
    row.cells.push_back(requested(e));
  }
}

}  // namespace nsrun
