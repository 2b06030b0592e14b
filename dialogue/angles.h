#pragma once
// The procedures of the angle dialogues below anginp (dialogue.h). They fill blank.ang from
// element 1; the caller sets blank.nang.
#include <string>

// contspec: the angles after the count; nang is corrected to 1..181 and may grow by the
// low-energy-group marker 90.0001 deg (then kgroup = 1, idbl = 1); a single angle of 180 deg
// is a centre-of-mass angle (ausg.icm = 1, kgroup = 2).
void whiang(int& nang, int& kgroup, int& idbl);

// The list dialogue of recipx, monoprod and monoprev for a count nang (a count below 1 is 1);
// nang may grow by one through the low-energy-group option (marker 90.00000001 deg).
void angset(int& nang, const int& irecip, const int& idbl, const int& icm);

// A list typed line by line; val is the first angle, already read by the caller.
void indang(const double& val, const int& nang);

// nang angles with constant spacing in degrees / in the cosine over an asked-for range.
void degang(const int& nang);
void cosang(const int& nang);

// Reads the angle file named by fname (lfname characters) into blank.ang and its count into
// nang. A file that cannot be opened or cannot be used asks for another name; a name whose
// first five characters are blank is handed back in fname (the user gave up).
void filang(int& nang, std::string& fname, const int& lfname);
