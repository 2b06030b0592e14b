// Fuzz target: the readers of the data files. The first byte picks the kind of file (and a
// choice within its use), the rest is the file: a Legendre table (checked, then windows loaded
// and cross sections interpolated at energies in and around it, and a tabulated series walked
// through it), a stopping-power table (checked, read, energy losses taken), the mass table
// (the lookups of T(p,n) and of its reciprocal), a setup table (an ID chosen) or a scratch file
// of contspec (read back into a spectrum). A damaged file may end the run; it must not crash it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "common/records.h"
#include "fuzz/ends.h"
#include "run/run.h"
#include "spectrum/spectrum.h"
#include "target/target.h"
#include "xsdata/xsdata.h"

using namespace suite;

namespace {

void write_file(const char* name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

void legendre(unsigned choice) {
  char_.legfile = "t.leg     ";
  legchk("t.leg");
  double etmin = 0, etmax = 0;
  table_range(etmin, etmax, 0);
  const double width = etmax - etmin;
  for (double en : {etmin - 1, etmin, etmin + width / 3, (etmin + etmax) / 2, etmax, etmax + 1}) {
    double dsig = 0, sigtot = 0;
    lcal(0, en, dsig, 0, choice & 1, sigtot);
    for (double ang : {0.0, 30.0, 90.0, 180.0}) {
      dsig = 0;
      lcal(ang, en, dsig, 1, 0, sigtot);
    }
  }
  // A tabulated series from the first to the last energy, as the energy dialogue runs it.
  double e = etmin, step = 1, etop = etmax;
  int nstep = 0;
  for (int k = 0; k < 20000 && step != 0; ++k) {
    const double before = e;
    tabsca(etop, e, step, nstep, 0);
    if (!(e > before) && k > 0) break;  // rows out of order: the dialogue stops there
    e += step;
  }
}

void stopping(unsigned choice) {
  char_.elfile = "t.stp       ";
  masse.iap = 1 + static_cast<int>(choice % 4);
  masse.ia_sum = masse.iap + 3;
  loss.elfac = 1;
  elschk("t.stp");
  elsinp();
  for (double ep : {0.001, 0.5, 2.0, 20.0, 1e4}) {
    double de = ep + 0.01, yf = 0;
    eloss(ep, de, yf);
  }
}

void mass(unsigned choice) {
  masse.izp = 1;
  masse.iap = 1;
  masse.izt = 1;
  masse.iat = 3;
  loss.ex_res = 0;
  loss.elfac = 1;
  const int irecip = static_cast<int>(choice & 1), iinv = static_cast<int>((choice >> 1) & 1);
  rdnuma(irecip, iinv);
}

void setup(unsigned choice) {
  std::istringstream keys(std::to_string(static_cast<int>(choice % 24) - 4) + "\n\n\n\n\n");
  std::streambuf* const keyboard = std::cin.rdbuf(keys.rdbuf());
  int ithick = 0;
  struct Restore {
    std::streambuf* b;
    ~Restore() { std::cin.rdbuf(b); }
  } restore{keyboard};
  rdstup("setyie.tab", ithick, static_cast<int>(choice & 1), static_cast<int>((choice >> 1) & 1));
}

void scratch_file(unsigned choice) {
  char_.legfile = "tdn.leg   ";
  ausg.icm = 0;
  int idbl = static_cast<int>(choice & 1);
  const int iinv = static_cast<int>((choice >> 1) & 1);
  whispc(idbl, iinv);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::work_directory({});
  std::cout.rdbuf(fuzz::discard());  // the runs' screen output is not looked at
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned kind = data[0] % 5, choice = data[0] / 5u;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const char* const names[] = {"t.leg", "t.stp", "mass.tab", "setyie.tab", "for001.dat"};
  write_file(names[kind], text);
  fuzz::one_run([&] {
    switch (kind) {
      case 0: legendre(choice); break;
      case 1: stopping(choice); break;
      case 2: mass(choice); break;
      case 3: setup(choice); break;
      default: scratch_file(choice); break;
    }
  });
  return 0;
}
