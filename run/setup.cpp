// The setup table: listing shown page by page, the ID dialogue, and the chosen reaction's block.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/ndeflt.h"
#include "common/records.h"
#include "run/run.h"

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
  void fields(const std::string& line, const char* layout, A&... a) {
    std::string why;
    if (!read_items(line, layout, std::vector<InItem>{InItem(a)...}, &why))
      io_error(name, "line " + std::to_string(line_no) + ": " + why);
  }
};

void prompt(int irecip, int iwhite, bool more) {
  if (irecip == 1 || iwhite == 1) {
    fwrite(std::cout, more ? "(' Enter ID - blank continues the table: ')" : "(' Enter ID: ')");
  } else if (more) {
    fwrite(std::cout, "(' Enter ID, negative for YIELD calculation - blank ','continues table: ')");
  } else {
    fwrite(std::cout, "(' Enter ID, negative for YIELD calculation')");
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
        fwrite(std::cout, "(A78)", line);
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
  for (;;) {
    int found = 0;
    t.fields(t.next("before its end line 1000"), "(I5,3X,A36)", found, char_.reaction);
    if (found == kEndMark) stop_run(kSetupError);
    if (found == id) break;
  }

  t.fields(t.next("inside a reaction block"), "(8X,A10,1X,A12)", char_.legfile, char_.elfile);
  t.fields(t.next("inside a reaction block"), "(5X,I6,3I4,F10.4)", masse.iap, masse.iat,
           masse.izp, masse.izt, loss.ex_res);
  masse.iz_sum = masse.izp + masse.izt;
  masse.ia_sum = masse.iap + masse.iat;
  t.fields(t.next("inside a reaction block"), "(8X,F7.5)", loss.elfac);

  if (!(loss.elfac > 0)) {
    loss.elfac = 1.0;
    lwrite(std::cout, " Energy loss adjustment factor set to default: 1.0");
  }
  t.in.close();
}
