#pragma once
// Stopping-power table, target thickness and yield factor, yield integration.
#include <string>

namespace suite {

// The stopping-power table file `name` checked as a whole when the reaction is chosen; a table
// that fails ends the run through io_error() with the line and what is wrong. Writes no record.
void elschk(const std::string& name);

// Reads the stopping-power table char_.elfile; writes loss.elen, loss.elsp, loss.nel.
void elsinp();
// Target thickness and yield factor at projectile energy ep: de comes in as the other energy of
// the 10 keV spread; writes de (the loss 1000 |de - ep|, keV) and yf = 3.7301 de loss.elfac / S.
void eloss(const double& ep, double& de, double& yf);
// End of a thick-target series (step dstep, last yield ylast): closes the trapezoidal sums and
// prints the integrated yields; writes masse.ysum, masse.ytsum.
void whisum(const double& dstep, const int& nosetup, const double& ylast, const int& kgroup);

}  // namespace suite
