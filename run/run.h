#pragma once
// Run control: main loop, setup table, mass table, particle roles, threshold, double-valued range.
#include <string>

namespace suite {

// The main loop of every deliverable; irecip and iwhite are its run-mode flags. Returns only
// when iwhite is 1 (contspec); writes iinv, idbl, blank.degrad, blank.dblinv (0 before indinp).
void mainpg(const int& irecip, const int& iwhite, int& iinv, int& idbl);

// The closing " COMMENT:" line naming the Legendre table of the run.
void comment_line();

// Reaction messages, listing/scratch files, energy dialogue. Returns only when iwhite is 1;
// writes idbl, allgdt.ethr (0, then reatyp) and, for a thick target, the old sums (0).
void indinp(const int& irecip, const int& iinv, const int& iwhite, const int& ithick, int& idbl);

// Setup table listing, ID dialogue, the chosen reaction's block; writes ithick, char_.reaction,
// legfile, elfile, masse.iap, iat, izp, izt, ia_sum, iz_sum, loss.ex_res, loss.elfac.
void rdstup(const std::string& fname, int& ithick, const int& irecip, const int& iwhite);

// Rest energies from "mass.tab" into blank.amass (4 with loss.ex_res), allgdt.q_value (negated
// in recipx) and recipx's loss.recfac.
void rdnuma(const int& irecip, const int& iinv);

// Particle roles masse.ip1..ip4; for Q < 0 the threshold allgdt.ethr (with its 1e-6 MeV margin,
// 3e-6 inverse) and the double-valued range blank.dblinv.
void reatyp(const int& irecip, const int& iinv);
// Threshold of ip1 + ip2 -> ip3 + ip4 by halving; writes allgdt.ethr, plab, betacm, gamcm, wcm.
void thresh(const int& ip1, const int& ip2, const int& ip3, const int& ip4);
// Upper end of the double-valued range by halving over quiet relkin calls; writes blank.dblinv
// (0: none) and the channel kinematics of allgdt at the last energy tried.
void dblval(const int& ip1, const int& ip2, const int& ip3, const int& ip4);
// Report of an energy e0 below threshold (listing, and the screen while ncount reaches 1);
// writes ncount (+1).
void belthr(const double& e0, const double& eexc, int& ncount);

}  // namespace suite
