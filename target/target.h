#pragma once
// Stopping-power table, target thickness and yield factor, yield integration.
#include <string>

// The table file `name` checked as a whole when the reaction is chosen: a count of 2 to 100 in
// columns 1-8, then exactly 2 x count numbers (the energies, ending their line, and the
// stopping powers from the next line) before any text; every number one blank-separated field;
// energies positive and rising strictly, stopping powers positive. A table that fails ends the
// run through io_error() with the line and what is wrong.
void elschk(const std::string& name);

// Reads the stopping-power table char_.elfile; writes loss.elen, loss.elsp, loss.nel.
void elsinp();
// Target thickness and yield factor at projectile energy ep: de comes in as the other energy of
// the 10 keV spread; writes de (the loss 1000 |de - ep|, keV) and yf = 3.7301 de loss.elfac / S.
void eloss(const double& ep, double& de, double& yf);
// End of a thick-target series (step dstep, last yield ylast): closes the trapezoidal sums and
// prints the integrated yields; writes masse.ysum, masse.ytsum.
void whisum(const double& dstep, const int& nosetup, const double& ylast, const int& kgroup);
