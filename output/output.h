#pragma once
// Listing file (and contspec's scratch file): energy header and per-angle lines.

void heaout(const double& eproj, const double& dekev, const double& yfac);
void output(const double& eproj, const double& dekev, const int& nang, const double& yfac);

// contspec: the two end records of the scratch results file (lines of blanks), written once the
// energy dialogue is over and before the file is closed.
void write_scratch_end_records();
