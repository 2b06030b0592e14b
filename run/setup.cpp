// The setup table: listing shown page by page, the ID dialogue, and the chosen reaction's block.
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <string>

#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/ndeflt.h"
#include "common/records.h"
#include "run/run.h"

namespace suite {

namespace {

const char* const kSetupError = " ERROR in connection with SETUP table";
constexpr int kEndMark = 1000;  // ID field of the table's end line

// Page sizes of the listing: 20 lines, then 22, then 21 for every later page.
int page_size(int page) { return page == 1 ? 20 : page == 2 ? 22 : 21; }

// The setup table being read, with its file name and line number for error reports.
struct SetupFile {
  std::ifstream in;
  std::string name;
  int line_no = 0;

  // The next line; a table that ends here is truncated.
  std::string next(const char* where) {
    std::string line;
    if (!read_record(in, line)) io_error(name, std::string("ends ") + where);
    ++line_no;
    return line;
  }
  // Fields of a line in a fixed-column layout; a non-numeric field is a damaged table.
  template <class... A>
  void fields(const std::string& line, Layout layout, A&... a) {
    std::string why;
    if (!read_items(line, layout, std::vector<InItem>{InItem(a)...}, &why))
      io_error(name, "line " + std::to_string(line_no) + ": " + why);
  }

  // The columns a fixed-column line of a reaction block may use, checked before the line is
  // read: the reading ignores blanks inside a field and everything past the last field, so a
  // line of another kind in its place (a particle line read as the factor line) or a name too
  // long for its field would pass as other numbers or a shorter name. Each check gives what is
  // wrong, or nothing when the line has its form.
  std::string wrong(const char* kind, int from, int to, const std::string& line, const char* what) const {
    return "line " + std::to_string(line_no) + ": " + kind + ": " + columns(from, to) + " " + what + ": '" +
           cols(line, from, to) + "'";
  }
  std::string blank_cols(const char* kind, int from, int to, const std::string& line) const {
    if (cols(line, from, to).find_first_not_of(' ') != std::string::npos)
      return wrong(kind, from, to, line, "must be blank");
    return {};
  }
  // One name from the first column of its field on (blanks inside it stay part of the name).
  std::string name_field(const char* kind, int from, int to, const std::string& line) const {
    const std::string f = cols(line, from, to);
    if (f.empty() || f[0] == ' ') return wrong(kind, from, to, line, "must hold a name starting in their first column");
    return {};
  }
  // One number (or, where blank is allowed, nothing): no blank between its characters.
  std::string one_number(const char* kind, int from, int to, const std::string& line, bool blank_ok) const {
    const std::string f = cols(line, from, to);
    const std::size_t a = f.find_first_not_of(' ');
    if (a == std::string::npos) return blank_ok ? std::string() : wrong(kind, from, to, line, "must hold a number");
    if (trim_right(f).find(' ', a) != std::string::npos) return wrong(kind, from, to, line, "must hold one number");
    return {};
  }

  static std::string cols(const std::string& line, int from, int to) {
    const std::size_t a = static_cast<std::size_t>(from - 1);
    if (a >= line.size()) return std::string();
    return to < 0 ? line.substr(a) : line.substr(a, static_cast<std::size_t>(to - from + 1));
  }
  static std::string columns(int from, int to) {
    if (to < 0) return "columns " + std::to_string(from) + " on";
    if (to == from) return "column " + std::to_string(from);
    return "columns " + std::to_string(from) + "-" + std::to_string(to);
  }
};

// The first of several findings, or nothing.
std::string first_of(std::initializer_list<std::string> found) {
  for (const std::string& f : found)
    if (!f.empty()) return f;
  return {};
}

const char* const kNamesLine = "file-name line";
const char* const kParticleLine = "particle line";
const char* const kFactorLine = "factor line";

std::string check_names_line(const SetupFile& t, const std::string& line) {
  return first_of({t.blank_cols(kNamesLine, 1, 8, line), t.name_field(kNamesLine, 9, 18, line),
                   t.blank_cols(kNamesLine, 19, 19, line), t.name_field(kNamesLine, 20, 31, line),
                   t.blank_cols(kNamesLine, 32, -1, line)});
}

std::string check_particle_line(const SetupFile& t, const std::string& line) {
  return first_of({t.blank_cols(kParticleLine, 1, 5, line), t.one_number(kParticleLine, 6, 11, line, false),
                   t.one_number(kParticleLine, 12, 15, line, false),
                   t.one_number(kParticleLine, 16, 19, line, false),
                   t.one_number(kParticleLine, 20, 23, line, false),
                   t.one_number(kParticleLine, 24, 33, line, true),  // blank: the ground state
                   t.blank_cols(kParticleLine, 34, -1, line)});
}

std::string check_factor_line(const SetupFile& t, const std::string& line) {
  return first_of({t.blank_cols(kFactorLine, 1, 8, line),
                   t.one_number(kFactorLine, 9, 15, line, true),  // blank: the default factor
                   t.blank_cols(kFactorLine, 16, -1, line)});
}

bool names_read(const std::string&) { return true; }
bool particles_read(const std::string& line) {
  int iap = 0, iat = 0, izp = 0, izt = 0;
  double ex = 0;
  return read_fields(line, "(5X,I6,3I4,F10.4)", iap, iat, izp, izt, ex);
}
bool factor_read(const std::string& line) {
  double elfac = 0;
  return read_fields(line, "(8X,F7.5)", elfac);
}

// The three lines after the ID line of a block: their kind, the check of their columns and
// whether their numbers read.
struct BlockLine {
  const char* kind;
  std::string (*check)(const SetupFile&, const std::string&);
  bool (*reads)(const std::string&);
};
const BlockLine kBlockLines[3] = {{kNamesLine, check_names_line, names_read},
                                  {kParticleLine, check_particle_line, particles_read},
                                  {kFactorLine, check_factor_line, factor_read}};

// The kind of block line (after the ID line) that line has the form of, or nullptr. A blank
// line has none: it may stand between blocks.
const char* block_line_kind(const SetupFile& t, const std::string& line) {
  if (line.find_first_not_of(' ') == std::string::npos) return nullptr;
  for (const BlockLine& b : kBlockLines)
    if (b.check(t, line).empty() && b.reads(line)) return b.kind;
  return nullptr;
}

void prompt(int irecip, int iwhite, bool more) {
  if (irecip == 1 || iwhite == 1) {
    if (more)
      write_record(std::cout, "(' Enter ID - blank continues the table: ')");
    else
      write_record(std::cout, "(' Enter ID: ')");
  } else if (more) {
    write_record(std::cout, "(' Enter ID, negative for YIELD calculation - blank ','continues table: ')");
  } else {
    write_record(std::cout, "(' Enter ID, negative for YIELD calculation')");
  }
}

}  // namespace

void rdstup(const std::string& fname, int& ithick, const int& irecip, const int& iwhite) {
  SetupFile t;
  t.name = trim_right(fname);
  open_input(t.in, t.name);

  int nlist = 0;
  t.fields(t.next("before its header line"), "(I6)", nlist);
  int remaining = nlist + 1 > 0 ? nlist + 1 : 0;  // listing lines not yet shown
  int page = 0;

  int id = 0;
  bool show_page = true;
  for (;;) {
    if (show_page) {
      ++page;
      int take = page_size(page);
      if (remaining < take) take = remaining;
      remaining -= take;
      for (int k = 0; k < take; ++k) {
        std::string line = t.next("inside its listing");
        line.resize(78, ' ');
        write_record(std::cout, "(A78)", line);
      }
    }
    prompt(irecip, iwhite, remaining > 0);
    double val1 = 0, val2 = 0;
    int ival1 = 0, iblank = 0, ival2 = 0;
    ndeflt(val1, ival1, iblank, val2, ival2);
    if (iblank == 1) {
      show_page = remaining > 0;  // next page, or the same prompt once the listing is done
      continue;
    }
    id = ival1;
    break;
  }

  if (id == 0) stop_run(kSetupError);
  // A negative ID asks for yields; recipx computes none, so there it stands for the reaction
  // of the positive ID.
  ithick = ((id < 0 && irecip != 1) || iwhite == 1) ? 1 : 0;
  id = std::abs(id);

  for (; remaining > 0; --remaining) t.next("inside its listing");

  // The blocks, read to the end line: the chosen one is stored, and every block is checked, so
  // that a table whose blocks no longer line up (a line lost or added) or that gives an ID twice
  // is refused as damaged instead of running another reaction or none.
  std::map<int, int> id_line;  // ID -> line of its ID line
  bool chosen = false;
  for (;;) {
    const std::string line = t.next("before its end line 1000");
    int found = 0;
    std::string reaction;
    t.fields(line, "(I5,3X,A36)", found, reaction);
    if (found == kEndMark) break;
    if (found == 0) {
      // A line between blocks: it must not be a block's line without the ID line above it.
      if (const char* kind = block_line_kind(t, line))
        io_error(t.name, "line " + std::to_string(t.line_no) + ": a " + kind +
                             " without the ID line of its block: the reaction blocks no longer line up"
                             " (a line lost above, or the listing count in line 1 wrong)");
      continue;
    }
    if (found < 0)
      io_error(t.name, "line " + std::to_string(t.line_no) + ": columns 1-5 hold the ID " +
                           std::to_string(found) + ", but an ID is a positive integer");
    const auto [earlier, fresh] = id_line.emplace(found, t.line_no);
    if (!fresh)
      io_error(t.name, "line " + std::to_string(t.line_no) + ": ID " + std::to_string(found) +
                           " is given twice, in line " + std::to_string(earlier->second) + " and in line " +
                           std::to_string(t.line_no) + ": each reaction needs an ID of its own");
    // The block's three lines, each checked for its columns and read.
    std::string legfile, elfile;
    int iap = 0, iat = 0, izp = 0, izt = 0;
    double ex_res = 0, elfac = 0;
    for (const BlockLine& b : kBlockLines) {
      const std::string block_line = t.next("inside a reaction block");
      const std::string fault = b.check(t, block_line);
      if (!fault.empty()) io_error(t.name, fault);
      if (b.kind == kNamesLine) t.fields(block_line, "(8X,A10,1X,A12)", legfile, elfile);
      else if (b.kind == kParticleLine) t.fields(block_line, "(5X,I6,3I4,F10.4)", iap, iat, izp, izt, ex_res);
      else t.fields(block_line, "(8X,F7.5)", elfac);
    }
    if (found != id) continue;
    chosen = true;
    char_.reaction = reaction;
    char_.legfile = legfile;
    char_.elfile = elfile;
    masse.iap = iap;
    masse.iat = iat;
    masse.izp = izp;
    masse.izt = izt;
    masse.iz_sum = izp + izt;
    masse.ia_sum = iap + iat;
    loss.ex_res = ex_res;
    loss.elfac = elfac;
  }
  if (!chosen) stop_run(kSetupError);

  if (!(loss.elfac > 0)) {
    loss.elfac = 1.0;
    write_list(std::cout, " Energy loss adjustment factor set to default: 1.0");
  }
  t.in.close();
}

}  // namespace suite
