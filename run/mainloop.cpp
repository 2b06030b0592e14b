// The main loop shared by the four programs, and indinp: reaction messages, the listing (and
// scratch) files around the energy dialogue, and the end of the run.
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "common/fmt.h"
#include "common/io.h"
#include "common/records.h"
#include "dialogue/dialogue.h"
#include "output/output.h"
#include "run/run.h"
#include "run/run_internal.h"
#include "target/target.h"
#include "xsdata/xsdata.h"

namespace suite {

void comment_line() {
  write_record(std::cout, "(' COMMENT: cross section and yield data depend on data ','base in file: ',A10)",
               char_.legfile);
}

namespace {

void low_branch_included() {
  write_record(std::cout,
               "(' If starting energy is in the double valued range, the ','LOW-energy branch ',/,"
               "' is automatically included.')");
}

}  // namespace

void mainpg(const int& irecip, const int& iwhite, int& iinv, int& idbl) {
  blank.degrad = std::atan(1.0) / 45;
  iinv = 0;
  int ithick = 0;
  idbl = 0;
  std::string setup = "setyie.tab";

  for (;;) {
    if (irecip == 1) {
      setup = "setrec.tab";
      write_record(std::cout, "(' Cross sections of (n,p), (n,d), (n,t) and (n,alpha) ','REACTIONS')");
    } else if (iwhite == 0) {
      write_record(std::cout, "(15X,' MONOENERGETIC NEUTRON PRODUCTION (isotopically pure',' targets)',/)");
    } else {
      write_record(std::cout, "(19X,' WHITE NEUTRON PRODUCTION (isotopically pure targets',')',/)");
    }
    rdstup(setup, ithick, irecip, iwhite);
    iinv = masse.iap > masse.iat ? 1 : 0;
    rdnuma(irecip, iinv);
    // A Q-value this large is no reaction of the table (a nuclide missing from the mass table
    // gives one): the choice starts again, without a message. So does a Q-value that is not a
    // number (rest energies so large that both mass sums overflow).
    if (!(std::fabs(allgdt.q_value) <= kQLimit)) continue;
    break;
  }
  // The chosen reaction's tables are checked now, before any energy is asked for: a missing or
  // damaged one is reported at the choice, not in the middle of the dialogue.
  legchk(trim_right(char_.legfile));
  if (ithick == 1) elschk(trim_right(char_.elfile));

  blank.dblinv = 0;
  indinp(irecip, iinv, iwhite, ithick, idbl);
  // Only the continuous-spectrum program comes back here; its main goes on with whiend.
}

void indinp(const int& irecip, const int& iinv, const int& iwhite, const int& ithick, int& idbl) {
  if (irecip == 0)
    write_record(std::cout, "(' NEUTRONS from the REACTION ',A36,/)", char_.reaction);
  else
    write_record(std::cout, "(' REACTION ',A36,/)", char_.reaction);

  allgdt.ethr = 0;
  idbl = 0;
  reatyp(irecip, iinv);

  if (irecip == 0 && allgdt.q_value <= 0) {
    if (masse.iat != 1) {
      // No finite upper end (Q exactly 0, or none found): every energy above the threshold
      // counts as double valued, and the line says so with an infinite upper end.
      const double upper =
          blank.dblinv != 0 ? 1 / blank.dblinv : std::numeric_limits<double>::infinity();
      write_record(std::cout, "(' Between ',F10.6,' and ',F10.6,' MeV LAB cross sections ','are double valued')",
                   allgdt.ethr, upper);
      if (iwhite == 1) low_branch_included();
    } else {
      write_record(std::cout, "(' THRESHOLD energy of reaction is ',F10.6,' MeV')", allgdt.ethr);
      idbl = 1;
      if (iwhite == 0)
        write_record(std::cout,
                     "(' Lab cross sections are DOUBLE valued. Access to LOW',' energy group',/,"
                     "' via CM angles OR by requesting at least one',' angle Outside the cone',/)");
      else
        write_record(std::cout,
                     "(' Lab cross sections are DOUBLE valued. Access to LOW',' energy group',/,"
                     "' by input of a NEGATIVE angle number',/)");
      if (iwhite == 1) low_branch_included();
    }
  }

  open_output(listing, "for002.dat");
  if (iwhite == 1) open_output(scratch, "for001.dat");

  if (ithick == 1) {
    elsinp();
    old.esum = 0;
    old.wsum = 0;
    old.nscan = 0;
  }

  enginp(irecip, iinv, iwhite, ithick, idbl);

  write_record(std::cout, "(' Stopped because of BLANK energy INPUT')");
  if (iwhite == 1) {
    write_scratch_end_records();
    scratch.close();
    if (scratch.fail()) io_error("for001.dat", "could not be written completely");
  }
  listing.close();
  if (listing.fail()) io_error("for002.dat", "could not be written completely");

  if (iwhite == 1) return;
  comment_line();
  end_run();
}

}  // namespace suite
