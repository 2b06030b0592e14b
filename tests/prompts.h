#pragma once
// The dialogue's prompts as the programs write them (without the line end that follows), for
// the tests that follow a dialogue on the screen.
#include <string>

namespace suite {

namespace prompt {

inline const std::string energy =
    " PROJECTILE energy or NEGATIVE 0-deg NEUTRON energy in MeV or <enter> for END: ";
inline const std::string step1 = " Energy steps OPTION: + or - step size, nr. of steps;";
inline const std::string step2 = " OR using tabulated energy values:  MAXIMUM energy, -2; ";
inline const std::string neutron_spacing = " Neutron energy SPACING at 0 deg, Nr. of energy STEPS: ";
inline const std::string count = " NUMBER of ANGLES, NEGATIVE if C.M., blank for FILE: ";
inline const std::string one = " INPUT of one ANGLE: ";
inline const std::string list = " INPUT of ANGLE values: LINE-BY-LINE   or    \"<enter>\" for other OPTIONS ";
inline const std::string spacing = " Constant SPACING options: COSINE= 2, DEF.= degrees: ";
inline const std::string range = " Enter MIN. and MAX. angle of RANGE, DEFAULT= full range: ";
inline const std::string low = " LOW energy group OPTION= 1: ";
inline const std::string file = "  File name containing CM angles: ";
// The angle dialogue of contspec
inline const std::string white_count = " NUMBER of ANGLES (lab.); if 1, a yield vs. energy file *.SPC is generated ";
inline const std::string white_one = " INPUT of ONE angle: ";
inline const std::string white_lines = " ANGLES: individual input: LINE-BY-LINE ";
inline const std::string white_180 = "  Input of 180 deg in the center-of-mass frame!";

// A prompt with the line end the screen shows after it.
inline std::string line(const std::string& p) { return p + "\n"; }

}  // namespace prompt

}  // namespace suite
