// Reading for001.dat back for the spectra: which kinematic branches its records hold, one pass
// over the file per branch, the yields corrected for the beam that nuclear reactions have used
// up, and the neutron-energy width of every row.
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "common/saved.h"
#include "spectrum/spectrum.h"
#include "spectrum/spectrum_internal.h"

namespace suite {

namespace {

const std::string kScratchName = "for001.dat";
const std::string kZeroEnergyStop = " STOP: Zero neutron energy (end of data) encountered!";

// N0 = 1e-12 C / e, singly charged ions per pC. The attenuation divides by it through the
// rounded factor 1.60203e-7 pC per ion, a little below e = 1.60218e-7 pC; the spectra keep that
// factor.
constexpr double kN0 = 6242080.360542562;
constexpr double kPerN0 = 1.60203e-7;

// The seven fields of a scratch record: angle, neutron energy, yield, projectile energy,
// spacing at 0 deg, neutrons produced in the step, integrated cross section.
struct ScratchRecord {
  double ang = 0, en = 0, yld = 0, eprj = 0, spac = 0, nprod = 0, sigint = 0;
};

enum class ReadStatus { ok, end_of_file, bad };

// The scratch file read record by record (saved.whispc.reader), from a copy of its bytes taken
// when it is opened: it is complete by then. Each record's start is kept so that the reader can
// step back over records already read: the header check and the search for the slow branch
// read records ahead and then step back.
bool scratch_open(ScratchReader& u) {
  u.starts.clear();
  u.nread = 0;
  std::ifstream in;
  if (!try_open_input(in, kScratchName)) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  u.f.str(std::move(bytes).str());
  u.f.clear();
  return true;
}

void scratch_close(ScratchReader& u) {
  u.f.str(std::string());
  u.f.clear();
}

ReadStatus scratch_line(ScratchReader& u, std::string& text) {
  if (!u.f.good()) return ReadStatus::end_of_file;
  const std::streampos at = u.f.tellg();
  if (!read_record(u.f, text)) return ReadStatus::end_of_file;
  u.starts.push_back(at);
  ++u.nread;
  return ReadStatus::ok;
}

// Step back one record: the next read returns the record last read again.
void scratch_back(ScratchReader& u) {
  if (u.starts.empty()) return;  // before the first record there is nothing to step back over
  u.f.clear();
  u.f.seekg(u.starts.back());
  u.starts.pop_back();
  --u.nread;
}

ReadStatus scratch_record(ScratchReader& u, ScratchRecord& r) {
  std::string text;
  const ReadStatus s = scratch_line(u, text);
  if (s != ReadStatus::ok) return s;
  ScratchRecord v;
  if (!read_fields(text, "(F11.0,F12.0,2F12.0,F9.0,2F12.0)", v.ang, v.en, v.yld, v.eprj, v.spac,
                   v.nprod, v.sigint))
    return ReadStatus::bad;
  r = v;
  return ReadStatus::ok;
}

void store_row(int m, const ScratchRecord& r) {
  ausg.spt(3, m) = r.ang;
  ausg.spt(4, m) = r.en;
  ausg.spt(5, m) = r.yld;
  ausg.spt(7, m) = r.eprj;
  ausg.spt(8, m) = r.spac;
  ausg.spt(9, m) = r.nprod;
  ausg.spt(10, m) = r.sigint;
}

// A record read to tell whether the slow branch is there: the end of the file reads as the
// zero records that end every scratch file; a record that is not numbers is an input error.
void read_detection_row(int m) {
  ScratchReader& reader = saved.whispc.reader;
  ScratchRecord r;
  const ReadStatus s = scratch_record(reader, r);
  if (s == ReadStatus::bad)
    io_error(kScratchName, "record " + std::to_string(reader.nread + 1) + " is not a scratch record");
  store_row(m, r);  // zeros at the end of the file
}

}  // namespace

void whispc(int& idbl, const int& iinv) {
  if (!is_program(Program::contspec)) return;  // only contspec turns its scratch file into spectra
  ScratchReader& reader = saved.whispc.reader;

  int iread1 = 1, istep = 1, npass = 2, ioff = 0, jmax = 0, istat = 0;
  double angsp = 0, eprj = 0;
  double elo = 0, ylo = 0, ehi = 0, yhi = 0, yall = 0, eall = 0;

  write_list(std::cout, " Opens INPUT file: for001.dat");
  for (;;) {
    // The first record is the header, unless its integrated cross section shows a data record.
    if (!scratch_open(reader)) stop_run(" STOP: Scratch file for001.dat cannot be opened!");
    ScratchRecord first;
    const ReadStatus s = scratch_record(reader, first);
    if (s == ReadStatus::bad) io_error(kScratchName, "record 1 is not a scratch record");
    if (s == ReadStatus::end_of_file) stop_run(kZeroEnergyStop);  // an empty file: no data
    if (first.sigint != 0) scratch_back(reader);

    if (npass == 2) {
      // Does the slow branch alternate with the forward one (two records per energy step)?
      read_detection_row(1);
      read_detection_row(2);
      if (!(ausg.spt(4, 2) > 0)) stop_run(kZeroEnergyStop);
      eprj = ausg.spt(7, 1);
      const double ratio = ausg.spt(4, 1) / ausg.spt(4, 2);
      if ((ausg.icm != 1 && idbl == 1) || ratio >= 2.0) {
        istep = 2;
        iread1 = 2;
        write_list(std::cout, " Low energy group seems to be present");
        ausg.icm = 0;
      }
      scratch_back(reader);
      scratch_back(reader);
    }

    istat = 0;
    pldtin(angsp, jmax, istep, iread1, npass, ioff, istat);
    scratch_close(reader);
    if (istat == 2) return;

    istat = 0;
    pldtmd(jmax, npass, ioff, istat);
    if (istat == 2) return;

    if (ioff == 1) ioff = jmax;  // the second pass appends after the rows of the first
    --npass;
    if (npass != 1) break;
  }
  spcavg(idbl, jmax, elo, ylo, ehi, yhi, yall, eall);
  pltout(angsp, eprj, jmax, elo, ylo, ehi, yhi, iinv, yall, eall);
}

namespace {

// The next record of the branch read by this pass (every istep-th record from ntake on); the
// records of the other branch are passed over. nrec counts the records read, ntake is the
// number of the next record to take.
ReadStatus read_group_record(ScratchReader& reader, int& nrec, int& ntake, const int& istep,
                             ScratchRecord& r) {
  for (;;) {
    ++nrec;
    if (nrec != ntake) {
      std::string text;
      const ReadStatus s = scratch_line(reader, text);
      if (s != ReadStatus::ok) return s;
      continue;
    }
    ntake += istep;
    return scratch_record(reader, r);
  }
}

// The end of the data of a pass, with row k the last one taken (first the first row of the
// pass): its width and the end correction of its yield; writes plost, the projectiles lost.
void end_of_pass(int first, int k, double width, double& plost, const int& iread1) {
  if (k < first) stop_run(kZeroEnergyStop);  // not a single data record in this pass
  // The last row taken stands for the distance to the last record read before the end, also
  // when that record was dropped.
  if (k >= first + 1) ausg.spt(6, k) = width;
  ausg.spt(5, k) = ausg.spt(5, k) * (kN0 - plost + 0.75 * ausg.spt(9, k)) / (kN0 - plost);
  plost = plost - 0.5 * ausg.spt(9, k);
  if (iread1 == 1)
    write_record(std::cout, "(' Number of projectiles lost by two-body nuclear reactions',' per pC',F14.2)",
                 plost);
  if (ausg.spt(3, k) >= 0.001) {
    write_list(std::cout, " If chosen angle is outside the double valued range above ");
    write_list(std::cout, " value might be too small!");
  }
}

// Attenuation of row m: the yield scaled by the beam left in the middle of the step; writes
// plost, the projectiles lost so far.
void attenuate(int m, int first, double& plost) {
  const double w = (m == first ? 0.25 : 0.5) * ausg.spt(9, m);
  const double mid = plost + w;
  plost = plost + 2 * w;
  ausg.spt(5, m) = ausg.spt(5, m) * (kN0 - mid) * kPerN0;
}

// Whether row m is taken: the first row of a pass always is; a later one not when it has no
// yield or repeats the energy of the row before. Writes the widths (width, wprev) and eprev.
bool row_taken(int m, int first, double& width, double& wprev, double& eprev) {
  const double en = ausg.spt(4, m);
  if (m == first) {
    eprev = en;
    return true;
  }
  width = std::abs(en - eprev);
  if (m == first + 1 && wprev == 0) ausg.spt(6, first) = width;
  wprev = width;
  eprev = en;
  if (ausg.spt(10, m) == 0) ausg.spt(5, m) = 0;
  return ausg.spt(5, m) > 0 && !(std::abs(en - ausg.spt(4, m - 1)) < 1e-14);
}

}  // namespace

void pldtin(double& angsp, int& jmax, const int& istep, int& iread1, int& npass, const int& ioff,
            int& istat) {
  ScratchReader& reader = saved.whispc.reader;
  // Projectiles lost, previous energy and previous width belong to this pass alone.
  double plost = 0;
  double eprev = 0;
  double wprev = 0;
  double width = 0;
  int nrec = 0;
  int ntake = iread1;
  const int first = ioff + 1;
  int m = first;  // row filled next
  // With both branches the first pass keeps half of the table for the second.
  const int limit = (istep == 2 && npass == 2) ? kSptRows / 2 : kSptRows;

  for (;;) {
    ScratchRecord r;
    const ReadStatus s = read_group_record(reader, nrec, ntake, istep, r);
    if (s != ReadStatus::ok) break;  // input error or end of file: no end correction

    if (r.en > 0 && m > limit) {
      write_list(std::cout, " Spectrum table full: data records after row", m - 1, "not used");
      istat = 1;
    } else if (!(r.en > 0)) {
      istat = 1;  // the zero records: end of the data
    }
    if (istat == 1) {
      end_of_pass(first, m - 1, width, plost, iread1);
      break;
    }

    store_row(m, r);
    attenuate(m, first, plost);
    if (!row_taken(m, first, width, wprev, eprev)) continue;  // row m is filled again

    ++m;
    const int k = m - 1;
    if (ausg.spt(3, k) < 0.001) ausg.spt(3, k) = 0;
    if (ausg.spt(4, k) != 0) angsp = ausg.spt(3, k);
    if (m == 2) saved.whispc.angsav = angsp;
    if (std::abs(angsp - saved.whispc.angsav) > 0.05) {
      write_record(std::cout, "(' RETURN: ANGLE mismatch!!')");
      write_list(std::cout, " angsav,ang,jmax,i-1", saved.whispc.angsav, angsp, ioff, k);
      istat = 2;
      break;
    }
    if (k >= first + 1) ausg.spt(6, k) = width;
  }

  // Only rows taken are kept: a record rejected just before an early end of the file is not.
  if (istat != 2 && m == first) stop_run(kZeroEnergyStop);
  jmax = m - 1;
  if (istep < npass) npass = istep;
  while (jmax > 0 && !(ausg.spt(4, jmax) > 0)) --jmax;
  if (istep == 2 && iread1 == 2) iread1 = 1;
}

}  // namespace suite
