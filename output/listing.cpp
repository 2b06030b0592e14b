// The listing file for002.dat (and the scratch results file for001.dat of contspec): the energy
// header written before the angle loop and the angle lines written after it.
//
// Each program has its own layout:
//   contspec  a short header, one line per angle, one scratch record per angle;
//   monoprod  (and its earlier build monoprev) laboratory and centre-of-mass columns, the yield
//             column for a thick target, a reminder of the energy every 50 lines;
//   recipx    rest masses and centre-of-mass parameters, both outgoing particles per line,
//             pages of 40 angles.
// In contspec and monoprod the listing turns the solid-angle ratio of every angle into the
// laboratory cross section, |sigma_cm / (dOmega_lab/dOmega_cm)|, in place; recipx leaves the
// ratios as they are and prints its converted cross sections beside them.
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "common/fmt.h"
#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "common/saved.h"
#include "output/layouts.h"
#include "output/output.h"

namespace suite {

namespace {

// Laboratory cross section from the centre-of-mass one and the solid-angle ratio. A ratio of
// exactly 0 (all centre-of-mass solid angle squeezed into none in the laboratory) has no finite
// laboratory value: it is carried as infinite (shown as such), or 0 when there is no cross
// section at all.
double lab_cross_section(double sigcm, double ratio) {
  if (ratio == 0) return sigcm == 0 ? 0.0 : std::numeric_limits<double>::infinity();
  return std::fabs(sigcm / ratio);
}

void out_of_range_warning() {
  if (ausg.legout == 0) return;
  write_record(listing, layouts::kOutOfRange);
  write_record(std::cout, layouts::kOutOfRange);
}

// ---------------------------------------------------------------------------------- contspec

void heaout_white(const double& eproj, const double& dekev, const double& yfac) {
  write_record(listing, layouts::kWhiteIncident, eproj,
               masse.sigint);
  out_of_range_warning();
  if (dekev != 0) {
    masse.yint = masse.sigint * yfac;
    write_record(listing, layouts::kWhiteHead1, dekev);
    write_record(listing, layouts::kWhiteHead2);
    write_record(listing, layouts::kWhiteHead3);
    write_record(listing, layouts::kWhiteHead4);
  }
}

constexpr const char* kScratchRecord = "(1P,E11.4,E12.6,2E12.5,E9.2,2E12.5)";

void output_white(const double& eproj, const int& nang, const double& yfac) {
  if (saved.output.white_calls == 0) {
    // Header record: the first evaluated energy's 0-degree neutron energy and beam energy.
    write_record(scratch, kScratchRecord, 0.0, outp.elab(1), 0.0, eproj, 0.0, 0.0, 0.0);
  }
  ++saved.output.white_calls;
  for (int i = 1; i <= nang; ++i) {
    outp.sglab(i) = lab_cross_section(blank.sigcm(i), outp.sglab(i));
    blank.yld(i) = outp.sglab(i) * yfac;
    if (i == 1) {
      old.wsum += blank.yld(1);
      old.esum += blank.yld(1) * outp.elab(1);
      old.nscan += 1;
    }
    write_record(listing, layouts::kWhiteAngle, outp.thlab(i), outp.sglab(i),
                 outp.elab(i), blank.yld(i));
    if (masse.sigint != 0) {
      write_record(scratch, kScratchRecord, outp.thlab(i), outp.elab(i), blank.yld(i), eproj,
                   masse.enspac, masse.enspac * 100 * masse.yint, masse.sigint);
    }
  }
}

// ---------------------------------------------------------------------------------- monoprod

void heaout_mono(const double& eproj, const double& dekev, const double& yfac) {
  write_record(listing, layouts::kMonoReaction, char_.reaction);
  write_record(listing, layouts::kMonoIncident, eproj,
               masse.sigint);
  out_of_range_warning();
  if (dekev != 0) {
    masse.yint = masse.sigint * yfac;
    write_record(listing, layouts::kMonoYield, masse.yint);
  }
  write_record(listing, layouts::kMonoTotal, allgdt.wcm, allgdt.pincm, allgdt.q_value);
  if (dekev == 0) {
    write_record(listing, layouts::kMonoHead1);
    write_record(listing, layouts::kMonoHead2);
    write_record(listing, layouts::kMonoHead3);
  } else {
    write_record(listing, layouts::kMonoThickHead1,
                 dekev);
    write_record(listing, layouts::kMonoThickHead2);
    write_record(listing, layouts::kMonoThickHead3);
    write_record(listing, layouts::kMonoThickHead4);
  }
}

void output_mono(const double& eproj, const double& dekev, const int& nang, const double& yfac) {
  int lines = 5;  // the header's lines on the page
  for (int i = 1; i <= nang; ++i) {
    if (++lines == 50) {
      lines = 0;
      write_record(listing, layouts::kMonoReminder, eproj);
    }
    outp.sglab(i) = lab_cross_section(blank.sigcm(i), outp.sglab(i));
    if (dekev != 0) blank.yld(i) = outp.sglab(i) * yfac;

    // Fixed point where the digits are meaningful, scientific notation for small values; the
    // choice follows the neutron energy and the centre-of-mass cross section.
    const bool high_energy = outp.elab(i) >= 1.0;
    const bool large_sigma = blank.sigcm(i) >= 0.1;
    const Layout layout =
        high_energy && large_sigma ? Layout(layouts::kMonoAngle[0])
        : high_energy ? Layout(layouts::kMonoAngle[1])
        : large_sigma ? Layout(layouts::kMonoAngle[2])
                      : Layout(layouts::kMonoAngle[3]);
    if (dekev != 0)
      write_record(listing, layout, outp.thlab(i), outp.sglab(i), outp.elab(i), outp.thcm(i),
                   blank.sigcm(i), blank.yld(i));
    else
      write_record(listing, layout, outp.thlab(i), outp.sglab(i), outp.elab(i), outp.thcm(i),
                   blank.sigcm(i));
  }
}

// ---------------------------------------------------------------------------------- recipx

void column_header_recip() {
  write_record(listing, layouts::kRecipHead[0]);
  write_record(listing, layouts::kRecipHead[1]);
  write_record(listing, layouts::kRecipHead[2]);
}

void incident_line_recip(const double& eproj) {
  write_record(listing, layouts::kRecipIncident, eproj,
               allgdt.plab);
}

void heaout_recip(const double& eproj) {
  write_record(listing, layouts::kRecipReaction, char_.reaction);
  write_record(listing, layouts::kRecipMasses[0], blank.amass(masse.ip1), allgdt.q_value);
  write_record(listing, layouts::kRecipMasses[1], blank.amass(masse.ip2));
  write_record(listing, layouts::kRecipMasses[2], blank.amass(masse.ip3));
  write_record(listing, layouts::kRecipMasses[3], blank.amass(masse.ip4));
  incident_line_recip(eproj);
  out_of_range_warning();
  if (masse.yint < 1000)
    write_record(listing, layouts::kRecipIntegral[0], masse.esig, masse.yint);
  else
    write_record(listing, layouts::kRecipIntegral[1],
                 masse.esig, masse.yint);
  write_record(listing, layouts::kRecipCentre, allgdt.wcm, allgdt.betacm, allgdt.gamcm, allgdt.scm);
  write_record(listing, layouts::kRecipParts[0], allgdt.e1cm, allgdt.pincm);
  write_record(listing, layouts::kRecipParts[1], allgdt.e2cm, allgdt.pincm);
  write_record(listing, layouts::kRecipParts[2],
               allgdt.e3cm, allgdt.poutcm, allgdt.beta3cm, allgdt.gam3cm, allgdt.bg3cm);
  write_record(listing, layouts::kRecipParts[3],
               allgdt.e4cm, allgdt.poutcm, allgdt.beta4cm, allgdt.gam4cm, allgdt.bg4cm);
  column_header_recip();
}

void output_recip(const double& eproj, const int& nang, const double& yfac) {
  for (int i = 1; i <= nang; ++i) {
    if (i > 1 && (i - 1) % 40 == 0) {
      write_record(listing, layouts::kRecipPage);
      incident_line_recip(eproj);
      column_header_recip();
    }
    // Reciprocal cross sections in the laboratory, for both outgoing particles.
    const double sig3 = lab_cross_section(yfac * blank.sigcm(i), outp.sglab(i));
    const double sig4 = lab_cross_section(yfac * blank.sigcm(i), outp2.dom4(i));
    if (outp2.p4lab(i) == 0) {
      // Partner at rest in the laboratory: no partner solid angle nor cross section.
      write_record(listing, layouts::kRecipAngle[2], outp.thcm(i), outp.thlab(i),
                   outp.elab(i), outp.sglab(i), sig3, outp2.th4lab(i), outp2.el4lab(i));
    } else if (sig3 >= 1000 || sig4 >= 1000) {
      write_record(listing, layouts::kRecipAngle[1],
                   outp.thcm(i), outp.thlab(i), outp.elab(i), outp.sglab(i), sig3, outp2.th4lab(i),
                   outp2.el4lab(i), outp2.dom4(i), sig4);
    } else {
      write_record(listing, layouts::kRecipAngle[0], outp.thcm(i),
                   outp.thlab(i), outp.elab(i), outp.sglab(i), sig3, outp2.th4lab(i), outp2.el4lab(i),
                   outp2.dom4(i), sig4);
    }
  }
}

}  // namespace

void heaout(const double& eproj, const double& dekev, const double& yfac) {
  if (is_program(Program::contspec))
    heaout_white(eproj, dekev, yfac);
  else if (is_program(Program::recipx))
    heaout_recip(eproj);
  else
    heaout_mono(eproj, dekev, yfac);
}

void output(const double& eproj, const double& dekev, const int& nang, const double& yfac) {
  if (is_program(Program::contspec))
    output_white(eproj, nang, yfac);
  else if (is_program(Program::recipx))
    output_recip(eproj, nang, yfac);
  else
    output_mono(eproj, dekev, nang, yfac);
}

void write_scratch_end_records() {
  // Two list-directed records of a 9-character blank text: lines of blanks, which read back
  // with the record layout as all zeros and end the data records.
  const std::string blank9(9, ' ');
  write_list(scratch, blank9);
  write_list(scratch, blank9);
}

}  // namespace suite
