// The setup, mass and Legendre tables read with the same fixed-column layouts the programs
// read them with (common/fieldin.h), and the provenance of every data file.
#include "nsrun/tables.h"

#include <fnmatch.h>
#include <openssl/evp.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/fieldin.h"
#include "common/io.h"

using namespace suite;

namespace fs = std::filesystem;

namespace nsrun {

namespace {

// The error_code overload makes a missing or unreachable path a plain false instead of an
// exception, so callers can probe candidate directories freely.
bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Key of a row in mass.tab: compared with the first two integers of each record.
struct Particle {
  int z, a;
};

// Rest energies of the four particles from mass.tab, as the programs look them up.
bool read_masses(const std::string& dir, const Particle (&want)[4], double (&m)[4]) {
  std::ifstream in(fs::path(dir) / "mass.tab");
  if (!in) throw DataError{"mass.tab is missing in " + dir};
  std::string line;
  // The first record is only checked for being there and is then passed over; the particle rows
  // start at the second.
  if (!read_record(in, line)) throw DataError{"mass.tab in " + dir + " is empty"};
  bool found[4] = {false, false, false, false};
  while (read_record(in, line)) {
    int z = 0, a = 0;
    double spin = 0, rest = 0;
    // The first record that does not fit the layout ends the table, so rows after it are not seen.
    if (!read_fields(line, "(2I3,F4.1,F14.7)", z, a, spin, rest)) break;
    // The loop goes on after a match because two of the wanted particles can be the same nuclide,
    // as when projectile and target are equal; each needs its own entry filled.
    for (int k = 0; k < 4; ++k)
      if (z == want[k].z && a == want[k].a) {
        m[k] = rest;
        found[k] = true;
      }
  }
  return found[0] && found[1] && found[2] && found[3];
}

// Derived numbers: Q-value, threshold and table range in the energy the program is asked for
// (the beam energy of the source reaction; in recipx the incoming neutron energy).
void derive(const std::string& dir, Reaction& r) {
  // The residual follows from conservation of both numbers after one neutron leaves: (1,1) on
  // (3,7) gives (4,7).
  const Particle want[4] = {{r.izp, r.iap}, {r.izt, r.iat}, {0, 1}, {r.izp + r.izt, r.iap + r.iat - 1}};
  r.masses = read_masses(dir, want, r.m);
  if (!r.masses) return;
  // The excitation energy counts as rest energy of the residual, so it must be added before the
  // Q-value, threshold and range are formed from the masses.
  r.m[3] += r.ex_res;
  const double m1 = r.m[0], m2 = r.m[1], m3 = r.m[2], m4 = r.m[3];
  const double q = (m1 + m2) - (m3 + m4);
  if (!r.recip()) {
    r.q = q;
    // Projectile energy, target at rest, at which the invariant mass just reaches m3 + m4. With m1
    // + m2 = 10, m3 + m4 = 11 and m2 = 6 it is (121 - 100) / 12 = 1.75, more than the 1 missing in
    // rest energy, since the centre of mass keeps moving.
    r.threshold = q < 0 ? ((m3 + m4) * (m3 + m4) - (m1 + m2) * (m1 + m2)) / (2 * m2) : 0;
  } else {
    // The neutron hits the residual nucleus of the source reaction.
    r.q = -q;
    // Same formula with the two sides exchanged: the residual m4 is now the target at rest, and
    // the reverse reaction has a threshold just when the source reaction releases energy.
    r.threshold = q > 0 ? ((m1 + m2) * (m1 + m2) - (m3 + m4) * (m3 + m4)) / (2 * m4) : 0;
  }
  std::ifstream leg(fs::path(dir) / r.legfile);
  std::string head;
  double etmin = 0, etmax = 0;
  const std::string where = r.legfile + " in " + dir;
  // From here on a failure only fills range_problem and leaves range false; the masses, Q-value
  // and threshold already set stay usable.
  if (!leg) {
    r.range_problem = r.legfile + " is missing in " + dir;
    return;
  }
  if (!read_record(leg, head) || !read_fields(head, "(2F8.0)", etmin, etmax)) {
    r.range_problem = where + ": line 1 holds no energy range in columns 1-16";
    return;
  }
  // Written as a negated comparison so that a NaN limit is refused as well.
  if (!(etmax > etmin)) {
    r.range_problem = where + ": the energy range of line 1 does not rise";
    return;
  }
  if (!r.recip()) {
    // Inverse kinematics: the table holds energies of the normal reaction's projectile.
    const double f = r.iap > r.iat ? m1 / m2 : 1.0;
    // At equal relative velocity kinetic energy scales with the mass of the moving particle, so a
    // heavy projectile of about 7 times the target mass turns a table range of 2 to 5 MeV into
    // about 14 to 35 MeV.
    r.lo = etmin * f;
    r.hi = etmax * f;
  } else {
    // Equal invariant mass: source projectile energy -> neutron energy on the residual.
    const auto neutron = [&](double ep) {
      // s is the squared invariant mass for a source projectile of energy ep. With the sums 10 and
      // 11, m2 = 6 and m4 = 8, ep = 3 gives s = 136 and a neutron energy of 15 / 16; below ep =
      // 1.75 the result would be negative and is held at 0.
      const double s = (m1 + m2) * (m1 + m2) + 2 * m2 * ep;
      return std::max(0.0, (s - (m3 + m4) * (m3 + m4)) / (2 * m4));
    };
    r.lo = neutron(etmin);
    r.hi = neutron(etmax);
  }
  r.range = etmax > etmin;
}

}  // namespace

DataDir find_data(const std::optional<std::string>& option, const std::string& setup,
                  const std::string& exe_dir) {
  const auto holds = [&](const std::string& d) { return is_file(fs::path(d) / setup); };
  // A directory the user named: it must exist and hold the setup table.
  const auto named = [&](const std::string& d, const std::string& given) {
    std::error_code ec;
    // The three checks run from general to specific so that the message tells a missing directory
    // from a plain file and from a directory without the setup table.
    if (!fs::exists(d, ec))
      throw DataError{"the data directory " + d + " (" + given + ") does not exist"};
    if (!fs::is_directory(d, ec))
      throw DataError{"the data directory " + d + " (" + given + ") is not a directory"};
    if (!holds(d)) throw DataError{"no " + setup + " in the data directory " + d + " (" + given + ")"};
  };
  // A directory named by the user is final: it is either returned or ends in a DataError, with no
  // fall-back to the next place, so a mistyped path cannot silently run on other tables.
  if (option) {
    named(*option, "given with --data");
    return {*option, "--data", "given with --data"};
  }
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("NSRUN_DATA"); env && *env) {
    named(env, "given by NSRUN_DATA");
    return {env, "NSRUN_DATA", "given by the variable NSRUN_DATA"};
  }
  std::vector<std::string> searched;
  std::error_code ec;
  const std::string cwd = fs::current_path(ec).string();
  const std::string installed = (fs::path(exe_dir) / NSRUN_DATA_RELATIVE).lexically_normal().string();
  if (holds(installed)) {
    std::string why = "the tables installed with nsrun; no --data, no NSRUN_DATA";
    // The hint is left out when the current directory is the installed one; if the comparison
    // fails, equivalent returns false and the hint is given.
    if (holds(cwd) && !fs::equivalent(cwd, installed, ec))
      why += "; the current directory holds a " + setup + " too: --data . runs on its tables";
    return {installed, "installed", why};
  }
  searched.push_back(installed + " (installed tables)");
  if (holds(cwd))
    return {cwd, "current directory",
            "the current directory holds " + setup + "; no --data, no NSRUN_DATA, no installed tables"};
  searched.push_back(cwd + " (current directory)");
  std::string msg = "no data tables (" + setup + ") found; searched";
  for (const auto& s : searched) msg += " " + s;
  msg += "; give the directory with --data DIR or NSRUN_DATA";
  throw DataError{msg};
}

std::vector<Reaction> read_reactions(const std::string& dir, const std::string& setup) {
  std::vector<Reaction> out;
  const fs::path path = fs::path(dir) / setup;
  std::ifstream in(path);
  // A missing setup table gives an empty list, whereas a damaged one throws.
  if (!in) return out;
  const std::string where = setup + " in " + dir;
  std::vector<std::string> lines;
  for (std::string l; read_record(in, l);) lines.push_back(l);
  int nlist = 0;
  if (lines.empty() || !read_fields(lines[0], "(I6)", nlist) || nlist < 0)
    throw DataError{where + ": line 1 holds no count of listing lines"};
  // Index of the first block line: the count line, nlist listing lines and one further line are
  // skipped. With nlist = 3 this is 5, the sixth line of the file.
  std::size_t i = static_cast<std::size_t>(nlist) + 2;
  bool ended = false;
  while (i < lines.size()) {
    int id = 0;
    std::string text;
    if (!read_fields(lines[i], "(I5,3X,A36)", id, text))
      throw DataError{where + ": line " + std::to_string(i + 1) + " has no ID in columns 1-5"};
    // Must be tested before the check for a complete block, because the end line needs no lines
    // after it.
    if (id == 1000) {
      ended = true;
      break;
    }
    // Lines without a positive ID between blocks are passed over one at a time.
    if (id <= 0) {
      ++i;
      continue;
    }
    // A block takes four lines, the last of which is not read here. A block cut short leaves ended
    // false and so reaches the DataError below the loop.
    if (i + 3 >= lines.size()) break;
    Reaction r;
    r.setup = setup;
    r.id = id;
    r.text = trim_right(text);
    std::string leg, el;
    if (!read_fields(lines[i + 1], "(8X,A10,1X,A12)", leg, el) ||
        !read_fields(lines[i + 2], "(5X,I6,3I4,F10.4)", r.iap, r.iat, r.izp, r.izt, r.ex_res))
      throw DataError{where + ": the block of ID " + std::to_string(id) + " is damaged"};
    r.legfile = trim_right(leg);
    r.elfile = trim_right(el);
    // A missing mass.tab throws out of this call and ends the whole reading; a bad Legendre table
    // only marks this one reaction.
    derive(dir, r);
    out.push_back(r);
    i += 4;
  }
  if (!ended) throw DataError{where + " ends before its end line (1000)"};
  return out;
}

std::vector<std::string> files_used(const Reaction& r) {
  // recipx and monoprod/monoprev without yields read no stopping-power table, but a run may ask
  // for yields; the table is copied and recorded whenever the reaction names it.
  return {r.setup, "mass.tab", r.legfile, r.elfile};
}

std::string file_source(const std::string& dir, const std::string& name) {
  std::ifstream in(fs::path(dir) / name);
  std::string head;
  if (in && read_record(in, head)) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".leg" && head.size() > 80) {
      std::string s = head.substr(80);
      // With nothing but blanks find_first_not_of gives npos and erase empties the string, so the
      // search moves on to README.md.
      s.erase(0, s.find_first_not_of(' '));
      if (!s.empty()) return trim_right(s);
    }
    if (name == "mass.tab" && head.size() > 5) {
      std::string s = head.substr(4);
      s.erase(0, s.find_first_not_of(' '));
      if (!s.empty()) return trim_right(s);
    }
  }
  // The sources table of README.md: | `name`, `glob` | made from | how |
  std::ifstream readme(fs::path(dir) / "README.md");
  for (std::string l; read_record(readme, l);) {
    if (l.rfind("| `", 0) != 0) continue;
    // The search starts at 1 because the row's own opening bar is at 0; c1 is the bar that closes
    // the names cell.
    const std::size_t c1 = l.find('|', 1);
    if (c1 == std::string::npos) continue;
    const std::string names = l.substr(1, c1 - 1);
    bool match = false;
    // Takes the back-quoted names in pairs: p is the opening quote, q the closing one, and the
    // next search starts after q. An unpaired quote ends the scan.
    for (std::size_t p = names.find('`'); p != std::string::npos; p = names.find('`', p)) {
      const std::size_t q = names.find('`', p + 1);
      if (q == std::string::npos) break;
      const std::string pattern = names.substr(p + 1, q - p - 1);
      if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) match = true;
      p = q + 1;
    }
    // The first matching row decides. For b.leg the row "| `a.tab`, `*.leg` | made | how |" gives
    // "made (README.md)".
    if (!match) continue;
    const std::size_t c2 = l.find('|', c1 + 1);
    std::string s = l.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
    s.erase(0, s.find_first_not_of(' '));
    return trim_right(s) + " (README.md)";
  }
  return "not stated";
}

std::string sha256_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError{"cannot read " + path};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  char buf[65536];
  // The last read usually comes up short and sets the fail state, yet gcount still holds its
  // bytes; they are digested before the loop condition is tested again.
  while (in) {
    in.read(buf, sizeof buf);
    if (in.gcount() > 0) EVP_DigestUpdate(ctx, buf, static_cast<std::size_t>(in.gcount()));
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx, md, &n);
  EVP_MD_CTX_free(ctx);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int k = 0; k < n; ++k) {
    // High half of the byte first, so 0x3a becomes "3a"; the 32 bytes of the digest give 64
    // digits.
    out.push_back(hex[md[k] >> 4]);
    out.push_back(hex[md[k] & 15]);
  }
  return out;
}

}  // namespace nsrun
