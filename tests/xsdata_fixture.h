#pragma once
// Small Legendre coefficient tables for the tests (the one writer of them), written in the file's
// 10F8 layout: header etmin, etmax, evlo, evhi; per row E, sigma0, c0..c7 / c8..c17.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/records.h"

namespace suite {

struct TabRow {
  double e;
  double sig0;
  std::vector<double> c;  // normalised coefficients c0, c1, ... (missing orders are 0)
};

inline std::string f8(double v, int d = 4) {
  char b[32];
  std::snprintf(b, sizeof b, "%8.*f", d, v);
  return b;
}

// evlo/evhi < 0: those header fields are left blank.
inline std::string table_text(double etmin, double etmax, double evlo, double evhi,
                              const std::vector<TabRow>& rows) {
  std::string s = f8(etmin) + f8(etmax);
  if (evlo >= 0) s += f8(evlo);
  if (evhi >= 0) s += (evlo < 0 ? std::string(8, ' ') : std::string()) + f8(evhi);
  s += "\n";
  for (const auto& r : rows) {
    std::vector<double> v{r.e, r.sig0};
    for (int l = 0; l < 18; ++l) v.push_back(l < static_cast<int>(r.c.size()) ? r.c[l] : 0.0);
    for (int k = 0; k < 20; ++k) {
      s += f8(v[k], k == 1 ? 3 : 4);
      if (k == 9 || k == 19) s += "\n";
    }
  }
  return s;
}

// T(p,n)3He as a run stands before its first energy, but for its files: the reaction texts and
// the energy-loss factor elfac of the setup table are set, and the text of its Legendre table
// tpn.leg is returned (sigma0 50 mb/sr every 0.5 MeV from 0.5 to 10 MeV, normalised
// coefficients c).
inline std::string start_tpn_run(const std::vector<double>& c, double elfac) {
  blank.degrad = std::atan(1.0) / 45;
  loss.elfac = elfac;
  char_.legfile = "tpn.leg   ";
  char_.reaction = "T(p,n)3He";
  char_.reaction.resize(36, ' ');
  std::vector<TabRow> rows;
  for (int r = 1; r <= 20; ++r) rows.push_back({0.5 * r, 50.0, c});
  return table_text(0.5, 10.0, -1, -1, rows);
}

}  // namespace suite
