// Writing the spectra: yields turned into neutrons per MeV, sr and uC, the mean energy and mean
// value of each kinematic branch, and the .spc file.
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "common/fmt.h"
#include "common/io.h"
#include "common/records.h"
#include "output/layouts.h"
#include "spectrum/spectrum_internal.h"

namespace suite {

namespace {

std::string one_line(std::string s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Trapezoid sums over rows a..b of the sorted spectrum: sy = integral of the spectrum value,
// sey = integral of energy times spectrum value. Each row weighs half the energy distance
// between its neighbours (itself at either end of the branch).
void group_sums(int a, int b, double& sy, double& sey) {
  sy = 0;
  sey = 0;
  for (int r = a; r <= b; ++r) {
    const int rm = (r == a) ? r : r - 1;
    const int rp = (r == b) ? r : r + 1;
    const double w = 0.5 * std::abs(ausg.spt(1, rp) - ausg.spt(1, rm));
    sy += w * ausg.spt(2, r);
    sey += w * ausg.spt(2, r) * ausg.spt(1, r);
  }
}

// Mean energy of a branch; 0 when the branch has no spectrum (a single row, or only zeros).
double mean_energy(double sy, double sey) { return sy != 0 ? sey / sy : 0; }

// Mean spectrum value over the energy range of rows a..b; 0 when the range is empty.
double mean_value(double sy, int a, int b) {
  if (b < a) return 0;
  const double range = std::abs(ausg.spt(1, b) - ausg.spt(1, a));
  return range != 0 ? sy / range : 0;
}

}  // namespace

void pldtmd(const int& jmax, const int& npass, int& ioff, int& istat) {
  ioff = ioff + 1;
  const int i0 = ioff;
  for (int m = i0; m <= jmax; ++m) {
    const double s = ausg.spt(8, m);
    double spacing = std::abs(s);
    if (spacing == 0) {
      write_list(std::cout, " ATTENTION: step size was 0., replaced by 0.1 MeV");
      spacing = 0.1;
    }
    // A new energy series (or the start of the second branch) may leave a gap in the spectrum.
    if (m == i0) {
      if (m != 1) write_list(std::cout, " Possibility of a GAP! after", m);
    } else if (s != ausg.spt(8, m - 1)) {
      write_list(std::cout, " Possibility of a GAP! after", m);
    }
    const double r = ausg.spt(6, m) / spacing;
    if (std::abs(r) <= 1e-14) {
      write_list(std::cout, " Consecutive neutron energies are equal!!!");
      write_list(std::cout, " Energy, jj, en. diff.", ausg.spt(4, m), m, ausg.spt(6, m));
      istat = 2;
      return;
    }
    // neutrons/(sr*pC) per 10 keV at 0 deg -> neutrons/(MeV*sr*uC) over the step's own width
    ausg.spt(5, m) = 1e8 * ausg.spt(5, m) / r;
  }
  // Fields 1, 2 in rising neutron energy: the slow branch (first of two passes) rises as
  // read, the forward branch falls as read and is copied backwards.
  for (int m = i0; m <= jmax; ++m) {
    const int q = (npass == 2) ? m : jmax + i0 - m;
    ausg.spt(1, m) = ausg.spt(4, q);
    ausg.spt(2, m) = ausg.spt(5, q);
  }
}

void spcavg(int& idbl, const int& jmax, double& elo, double& ylo, double& ehi, double& yhi,
            double& yall, double& eall) {
  if (ausg.icm == 1) idbl = 0;
  const int groups = idbl + 1;
  const int n = (groups == 1) ? jmax : jmax / 2;
  if (groups == 1) {
    double sy = 0, sey = 0;
    group_sums(1, n, sy, sey);
    ehi = mean_energy(sy, sey);
    yhi = mean_value(sy, 1, n);
    yall = sy;
    eall = ehi;
    return;
  }
  double sy1 = 0, sey1 = 0, sy2 = 0, sey2 = 0;
  group_sums(1, n, sy1, sey1);
  group_sums(n + 1, 2 * n, sy2, sey2);
  elo = mean_energy(sy1, sey1);
  ylo = mean_value(sy1, 1, n);
  ehi = mean_energy(sy2, sey2);
  yhi = mean_value(sy2, n + 1, 2 * n);
  yall = sy1 + sy2;
  eall = yall != 0 ? (sy1 * elo + sy2 * ehi) / yall : 0;
}

std::string spectrum_file_name(const std::string& legfile, double eprj) {
  const std::string leg4 = (legfile + "    ").substr(0, 4);
  // Tens and units of the beam energy as written with three decimals. Energies of 10000 MeV and
  // more overflow the usual eight columns; a wider field gives the same two digits for them.
  std::string t = one_line(fstr("(F8.3)", eprj));
  if (t.find('*') != std::string::npos) t = one_line(fstr("(F40.3)", eprj));
  std::string digits = "00";
  const std::size_t point = t.find('.');
  if (point != std::string::npos && point >= 2 && t.find('*') == std::string::npos) {
    digits = t.substr(point - 2, 2);
    if (digits[0] == ' ') digits[0] = '0';
  }
  return leg4 + digits + ".spc";
}

void pltout(const double& angsp, const double& eprj, const int& jmax, const double& elo,
            const double& ylo, const double& ehi, const double& yhi, const int& iinv,
            const double& yall, const double& eall) {
  const std::string name = spectrum_file_name(char_.legfile, eprj);
  const std::string leg4 = (char_.legfile + "    ").substr(0, 4);
  const double eexit = ausg.spt(7, jmax);  // beam energy at the end of the series

  write_list(std::cout, " Opens OUTPUT file: ", name);
  std::ofstream f;
  open_output(f, name);
  f << " @@@@\n";
  for (int m = 1; m <= jmax; ++m) write_record(f, layouts::kSpcPoint, ausg.spt(1, m), ausg.spt(2, m));
  f << "    \n";
  const std::string title =
      fstr("('!: ',A4,F12.6,' MeV',F6.2,' deg, beam exits w/',F12.6,' MeV')", leg4, eprj, angsp, eexit);
  f << title;
  f << "!: Units are: neutrons/MeV/sr/microCoulomb vs. MeV\n";
  if (iinv == 1) f << "!: NOTE: INVERSE reaction\n";
  if (ausg.legout == 1) f << "!: NOTE: (some) cross section data might be doubtful!\n";
  if (elo > 1e-12)
    write_record(f, layouts::kSpcLow, elo, ylo);
  if (ehi > 1e-12)
    write_record(f, layouts::kSpcHigh, ehi, yhi);
  write_record(f, layouts::kSpcAverage, eall, yall);
  f.close();
  if (f.fail()) io_error(name, "could not be written");
  std::cout << title;
}

}  // namespace suite
