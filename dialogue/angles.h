#pragma once
// The procedures of the angle dialogues below anginp (dialogue.h). They fill blank.ang from
// element 1; the caller sets blank.nang.
#include <string>

namespace suite {

// contspec: the angles after the count into blank.ang; writes nang (held to 1..181; +1 for the
// low-energy marker 90.0001 deg, then kgroup = idbl = 1); one angle of 180: ausg.icm 1, kgroup 2.
void whiang(int& nang, int& kgroup, int& idbl);

// The list dialogue of recipx, monoprod and monoprev for a count nang into blank.ang; writes nang
// (at least 1; one more for the low-energy-group option, marker 90.00000001 deg).
void angset(int& nang, const int& irecip, const int& idbl, const int& icm);

// A list typed line by line into blank.ang(1..nang); val is the first angle, already read.
void indang(const double& val, const int& nang);

// nang angles with constant spacing in degrees over an asked-for range into blank.ang(1..nang).
void degang(const int& nang);
// The same with constant spacing in the cosine.
void cosang(const int& nang);

// Reads the angle file fname (lfname characters) into blank.ang; writes nang, and fname when the
// file is of no use: another name is asked; one whose first five characters are blank gives up.
void filang(int& nang, std::string& fname, const int& lfname);

}  // namespace suite
