#pragma once
// Listing file (and contspec's scratch file): energy header and per-angle lines.

void heaout(const double& eproj, const double& dekev, const double& yfac);
void output(const double& eproj, const double& dekev, const int& nang, const double& yfac);
