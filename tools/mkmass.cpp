// mkmass: the mass table "mass.tab" from the AME2020 atomic masses and the NUBASE2020 spins.
//
// Every nuclide of the mass evaluation gets one line: Z (I3), A (I3), ground-state spin J (F4.1,
// blank when the evaluation gives none) and the rest energy of the bare nucleus in MeV (F14.7):
// atomic mass in u times 931.49410242 MeV minus Z electron rest energies of 0.51099895 MeV. The
// electron binding energies are left out on purpose: the electrons then cancel in every Q-value,
// which equals the Q-value of the atomic masses.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"
#include "tools/tool_error.h"

using namespace suite;

namespace {

constexpr double kMevPerU = 931.49410242;    // CODATA 2018
constexpr double kElectronMev = 0.51099895;  // CODATA 2018

const char* const kUsage =
    "usage: mkmass AME-FILE NUBASE-FILE OUT-FILE\n"
    "  AME-FILE     AME2020 atomic masses (mass_1.mas20.txt)\n"
    "  NUBASE-FILE  NUBASE2020 (nubase_4.mas20.txt), for the ground-state spins\n"
    "  OUT-FILE     the mass table to write (mass.tab)\n"
    "Writes one line per nuclide of AME-FILE: Z (I3), A (I3), spin (F4.1), nuclear rest\n"
    "energy in MeV (F14.7), after an edition line 2020. Uncertain (in parentheses) and\n"
    "estimated (#) spins are taken; where several are listed the first is taken; a nuclide\n"
    "without a spin gets a blank spin field.\n";

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
  fail_input("mkmass", file, line, what);
}

// Ground-state spin from a NUBASE J-pi text: "3/2-*", "(5/2+)", "(1-,2-)", "0+ T=1", "1/2(+)".
// Parentheses (uncertain), # (estimated) and * (measured) marks are dropped, the first of several
// values is taken. False when the text holds no spin.
bool parse_spin(const std::string& jpi, double& j) {
  std::size_t b = jpi.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  std::size_t e = jpi.find(' ', b);
  std::string s;
  for (char c : jpi.substr(b, e == std::string::npos ? std::string::npos : e - b))
    if (c != '(' && c != ')' && c != '#' && c != '*') s.push_back(c);
  s = s.substr(0, s.find(','));
  while (!s.empty() && (s.back() == '+' || s.back() == '-')) s.pop_back();
  if (s.empty()) return false;
  std::size_t slash = s.find('/');
  std::string num = s.substr(0, slash);
  if (num.find_first_not_of("0123456789") != std::string::npos || num.empty()) return false;
  double n = std::atof(num.c_str());
  if (slash == std::string::npos) {
    j = n;
    return true;
  }
  if (s.substr(slash + 1) != "2") return false;
  j = n / 2;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() != 3) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string& ame_name = args[0];
  const std::string& nub_name = args[1];
  const std::string& out_name = args[2];

  // NUBASE: ground states (isomer index 0) and their J-pi texts.
  std::map<std::pair<int, int>, std::string> jpi_of;
  {
    std::ifstream in(nub_name);
    if (!in) fail(nub_name, 0, "cannot be opened");
    std::string line;
    int n = 0;
    while (read_record(in, line)) {
      ++n;
      if (line.empty() || line[0] == '#') continue;
      int a = 0, z = 0, iso = 0;
      std::string jpi;
      std::string why;
      if (!read_items(line, "(I3,1X,I3,I1,80X,A14)", {InItem(a), InItem(z), InItem(iso), InItem(jpi)},
                      &why))
        fail(nub_name, n, why);
      if (a <= 0) fail(nub_name, n, "no mass number in columns 1-3");
      if (iso == 0) jpi_of[{z, a}] = jpi;
    }
    if (jpi_of.empty()) fail(nub_name, 0, "holds no ground state");
  }

  std::ifstream in(ame_name);
  if (!in) fail(ame_name, 0, "cannot be opened");
  std::ofstream out(out_name, std::ios::binary);
  if (!out) fail(out_name, 0, "cannot be written");
  write_record(out, "(I4,' AME2020 masses, NUBASE2020 spins: Z, A, J, nuclear rest energy (MeV)')", 2020);

  std::string line;
  int n = 0, count = 0, nospin = 0;
  bool in_data = false, units_next = false;
  while (read_record(in, line)) {
    ++n;
    if (!in_data) {
      // The column headings ("1N-Z    N    Z   A  EL ...") and one line of units precede the data.
      if (units_next) {
        in_data = true;
      } else if (line.rfind("1N-Z", 0) == 0) {
        units_next = true;
      }
      continue;
    }
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    // Estimated values carry '#' in place of the decimal point.
    for (char& c : line)
      if (c == '#') c = '.';
    std::string cc, el, orig;
    int nz = 0, nn = 0, z = 0, a = 0, au = 0;
    double micro = 0;
    std::string why;
    if (!read_items(line, "(A1,I3,I5,I5,I5,1X,A3,A4,79X,I3,1X,F13.6)",
                    {InItem(cc), InItem(nz), InItem(nn), InItem(z), InItem(a), InItem(el), InItem(orig),
                     InItem(au), InItem(micro)},
                    &why))
      fail(ame_name, n, why);
    if (a <= 0 || z < 0 || z > a || nn + z != a)
      fail(ame_name, n, "N, Z and A in columns 5-19 do not fit together");
    if (line.size() < 123 || line.find_first_not_of(' ', 110) >= 123)
      fail(ame_name, n, "no atomic mass in columns 107-123");
    const double mass_u = au + micro * 1e-6;
    const double rest = mass_u * kMevPerU - z * kElectronMev;
    double j = 0;
    auto it = jpi_of.find({z, a});
    std::string sym = trim_right(el.substr(el.find_first_not_of(' ') == std::string::npos ? 0 : el.find_first_not_of(' ')));
    if (it != jpi_of.end() && parse_spin(it->second, j)) {
      write_record(out, "(I3,I3,F4.1,F14.7,2X,I3,A)", z, a, j, rest, a, sym);
    } else {
      ++nospin;
      write_record(out, "(I3,I3,4X,F14.7,2X,I3,A)", z, a, rest, a, sym);
    }
    ++count;
  }
  if (count == 0) fail(ame_name, 0, "holds no mass line (no '1N-Z' column headings found)");
  out.close();
  if (!out) fail(out_name, 0, "could not be written completely");
  std::cout << "mkmass: wrote " << out_name << ": edition 2020, " << count << " nuclides, " << nospin
            << " without a known ground-state spin (blank spin field)\n";
  return 0;
}
