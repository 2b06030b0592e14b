#pragma once
// Listing file (and the scratch file of contspec): energy header and per-angle lines.

namespace suite {

// The energy header of the listing; writes masse.yint = masse.sigint * yfac for a thick target
// (dekev not 0) in contspec and monoprod.
void heaout(const double& eproj, const double& dekev, const double& yfac);
// The angle lines of one energy; outside recipx writes outp.sglab(1..nang) (now lab cross sections)
// and blank.yld (monoprod: thick target only); contspec: scratch records, old sums, saved.output.
void output(const double& eproj, const double& dekev, const int& nang, const double& yfac);

// contspec: the two end records of the scratch results file (lines of blanks), written once the
// energy dialogue is over and before the file is closed.
void write_scratch_end_records();

}  // namespace suite
