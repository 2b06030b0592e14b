#pragma once
// Run control: main loop, setup table, mass table, particle roles, threshold, double-valued range.
#include <string>

// The main loop of every deliverable; irecip and iwhite are its run-mode flags. Returns only
// when iwhite is 1 (contspec), with iinv and idbl of the run for the post-processing.
void mainpg(const int& irecip, const int& iwhite, int& iinv, int& idbl);

// The closing " COMMENT:" line naming the Legendre table of the run.
void comment_line();

// Reaction messages, listing/scratch files, energy dialogue. Returns only when iwhite is 1.
void indinp(const int& irecip, const int& iinv, const int& iwhite, const int& ithick, int& idbl);

// Setup table listing, ID dialogue and the chosen reaction's block.
void rdstup(const std::string& fname, int& ithick, const int& irecip, const int& iwhite);

// Rest energies from "mass.tab", Q-value (and recipx's loss.recfac).
void rdnuma(const int& irecip, const int& iinv);

// Particle roles; threshold and double-valued range for Q < 0.
void reatyp(const int& irecip, const int& iinv);
void thresh(const int& ip1, const int& ip2, const int& ip3, const int& ip4);
void dblval(const int& ip1, const int& ip2, const int& ip3, const int& ip4);
// Report of an energy below threshold (listing, and the screen while ncount reaches 1).
void belthr(const double& e0, const double& eexc, int& ncount);
