// Angle input: the count-and-lines dialogue of contspec, the option dialogue of the other
// programs (typed list, constant spacing in degrees or in the cosine, low-energy-group option,
// angle file).
//
// Typed angles are stored as |angle|, replaced by 360 - |angle| above 180 deg (once only). An
// entry just beyond 90 deg (a marker outside the emission cone of a double-valued reaction)
// makes the angle loop evaluate the low-energy group.
#include "dialogue/angles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "common/array1.h"
#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/listdir.h"
#include "common/ndeflt.h"
#include "common/program.h"
#include "common/records.h"
#include "dialogue/dialogue.h"

namespace suite {

namespace {

constexpr double kFullRange = 179.999999;      // default upper end of a range, deg
constexpr double kMarkerOption = 90.00000001;  // low-energy marker of the option dialogue
constexpr double kMarkerWhite = 90.0001;       // low-energy marker of the contspec dialogue

void screen_line(const char* text) { std::cout << text << '\n'; }

// |a|, folded once into 0..180 from above: 200 -> 160, 400 -> -40.
double typed_angle(double a) {
  a = std::fabs(a);
  if (a > 180.0) a = 360.0 - a;
  return a;
}

// The 50-character answer to the file-name prompt (longer answers are cut, shorter padded).
std::string ask_file_name(int width) {
  write_list(std::cout, " File name containing CM angles: ");
  std::string name = keyboard_line();
  name.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return name;
}

bool first_five_blank(const std::string& name) {
  return name.substr(0, 5).find_first_not_of(' ') == std::string::npos;
}

// One typed number: val1 of the answer (0 for an empty answer).
double ask_value() {
  double val1, val2;
  int ival1, iblank, ival2;
  ndeflt(val1, ival1, iblank, val2, ival2);
  return val1;
}

// The range of degang and cosang: minimum and maximum, each in 0..180.
void ask_range(double& amin, double& amax) {
  for (;;) {
    screen_line(" Enter MIN. and MAX. angle of RANGE, DEFAULT= full range: ");
    double val1, val2;
    int ival1, iblank, ival2;
    ndeflt(val1, ival1, iblank, val2, ival2);
    amin = val1 > 0.0 ? val1 : 0.0;
    amax = val2 > 0.0 ? val2 : kFullRange;
    if (amin <= 180.0 && amax <= 180.0) return;
  }
}

// Reads an opened angle file into list/count; false with a screen message naming the file
// when the file cannot be used. blank.ang is only written by the caller, from a good file.
bool read_angle_file(std::ifstream& in, const std::string& name, Arr1<double, kMaxAngles>& list,
                     int& count) {
  auto refuse = [&name](const std::string& why) {
    write_list(std::cout, " Angle file " + name + ": " + why);
    return false;
  };
  std::string first;
  int n = 0;
  if (!read_record(in, first) || !read_fields(first, "(I5)", n))
    return refuse("no count of angles in columns 1 to 5");
  n = std::abs(n);
  if (n == 0) return refuse("count of angles is 0, no angle to evaluate");
  if (n > kMaxAngles) return refuse("more than " + std::to_string(kMaxAngles) + " angles");
  // Read list-directed: a null value (10,,30, or what r* or a slash leaves) keeps the angle
  // the list in force holds at that place; where that list has no angle there is nothing to
  // keep, and the file is refused rather than taking an angle the user never gave.
  ListDirected values(in);
  for (int i = 1; i <= n; ++i) {
    double a = 0;
    const ListDirected::Status st = values.next(a);
    if (st == ListDirected::end) return refuse("fewer angles than its count");
    if (st == ListDirected::bad) return refuse("not a number: " + values.last_token());
    if (st == ListDirected::null) {
      if (i > blank.nang)
        return refuse("angle " + std::to_string(i) + " is a null value, and no angle " +
                      std::to_string(i) + " stands before it");
      a = blank.ang(i);
    }
    list(i) = a;
  }
  count = n;
  return true;
}

// contspec form of anginp.
void anginp_white(double& ang1, int& nang, int& kgroup, int& idbl) {
  // A single 180-degree angle (kgroup 2) belongs to its own energy answer only: the next
  // answer's angles are laboratory angles unless it again asks for 180 deg.
  if (kgroup == 2) kgroup = 0;
  screen_line(" NUMBER of ANGLES (lab.); if 1, a yield vs. energy file *.SPC is generated ");
  ausg.icm = 0;
  double val1, val2;
  int ival1, iblank, ival2;
  ndeflt(val1, ival1, iblank, val2, ival2);
  int n = ival1;
  whiang(n, kgroup, idbl);
  nang = n;
  blank.nang = n;
  ang1 = std::fabs(blank.ang(1));
}

// recipx, monoprod, monoprev form of anginp.
void anginp_options(const int& irecip, double& ang1, int& nang, const int& idbl) {
  int n = 0;
  for (;;) {
    screen_line(" NUMBER of ANGLES, NEGATIVE if C.M., blank for FILE: ");
    ausg.icm = 0;
    double val1, val2;
    int ival1, iblank, ival2;
    ndeflt(val1, ival1, iblank, val2, ival2);
    if (iblank == 0) {
      n = ival1;
      if (n < 0) ausg.icm = 1;
      n = std::abs(n);
      if (n > kMaxAngles) continue;
      angset(n, irecip, idbl, ausg.icm);
      break;
    }
    std::string name = ask_file_name(50);
    if (first_five_blank(name)) continue;
    filang(n, name, 50);
    if (first_five_blank(name)) continue;
    ausg.icm = 1;  // the angles of a file are centre-of-mass angles
    break;
  }
  nang = n;
  blank.nang = n;
  ang1 = std::fabs(blank.ang(1));
}

}  // namespace

void anginp(const int& irecip, double& ang1, int& nang, int& kgroup, int& idbl) {
  if (is_program(Program::contspec)) {
    anginp_white(ang1, nang, kgroup, idbl);
  } else {
    anginp_options(irecip, ang1, nang, idbl);
  }
}

void whiang(int& nang, int& kgroup, int& idbl) {
  nang = std::abs(nang);
  nang = std::clamp(nang, 1, kMaxAngles);
  if (nang == 1) {
    screen_line(" INPUT of ONE angle: ");
    const double a = std::fabs(ask_value());  // no folding above 180 deg on this path
    blank.ang(1) = a;
    // within 0.0001 deg of 180, the bound included also when typed (180.0001 and 179.9999
    // differ from 180 by a hair more than 1e-4 in binary)
    if (std::fabs(a - 180.0) <= 1.0e-4 + 1.0e-9) {
      ausg.icm = 1;
      kgroup = 2;
      write_list(std::cout, " Input of 180 deg in the center-of-mass frame!");
    }
    if (allgdt.q_value <= 0.0 && idbl != 0 && a <= 90.0 && kgroup != 2) {
      kgroup = 1;
      nang = 2;
      idbl = 1;
      blank.ang(2) = kMarkerWhite;
    }
    return;
  }
  screen_line(" ANGLES: individual input: LINE-BY-LINE ");
  for (int i = 1; i <= nang; ++i) blank.ang(i) = typed_angle(ask_value());
}

void angset(int& nang, const int& irecip, const int& idbl, const int& icm) {
  if (nang < 1) nang = 1;
  for (;;) {
    if (nang == 1) {
      screen_line(" INPUT of one ANGLE: ");
    } else {
      screen_line(" INPUT of ANGLE values: LINE-BY-LINE   or    \"<enter>\" for other OPTIONS ");
    }
    double val1, val2;
    int ival1, iblank, ival2;
    ndeflt(val1, ival1, iblank, val2, ival2);
    if (iblank == 0) {
      indang(val1, nang);  // no low-energy-group option after a typed list
      return;
    }
    if (nang >= 2) break;  // a single angle must be typed
  }
  screen_line(" Constant SPACING options: COSINE= 2, DEF.= degrees: ");
  double val1, val2;
  int ival1, iblank, ival2;
  ndeflt(val1, ival1, iblank, val2, ival2);
  if (ival1 == 2) {
    cosang(nang);
  } else {
    degang(nang);
  }
  if (icm > 0 || allgdt.q_value > 0.0 || irecip == 1 || idbl == 0 || nang > 90) return;
  for (int i = 1; i <= nang; ++i) {
    if (blank.ang(i) > 90.0) return;
  }
  screen_line(" LOW energy group OPTION= 1: ");
  ndeflt(val1, ival1, iblank, val2, ival2);
  if (ival1 == 1) {
    ++nang;
    blank.ang(nang) = kMarkerOption;
  }
}

void indang(const double& val, const int& nang) {
  for (int i = 1; i <= nang; ++i) blank.ang(i) = typed_angle(i == 1 ? val : ask_value());
}

void degang(const int& nang) {
  double amin, amax;
  ask_range(amin, amax);
  write_record(std::cout,
               "(' Const. spacing OPTION: RANGE from ',F6.2,' to ',F6.2,' is divided into',I4,"
               "' portions ')",
               amin, amax, nang - 1);
  blank.ang(1) = amin;
  if (nang < 2) return;
  const double step = (amax - amin) / (nang - 1);
  for (int i = 2; i <= nang; ++i) blank.ang(i) = blank.ang(i - 1) + step;
}

void cosang(const int& nang) {
  double amin, amax;
  ask_range(amin, amax);
  write_record(std::cout,
               "(' COSINE option: RANGE from ',F6.2,' to ',F6.2,' is divided into',I4,' portions ')",
               amin, amax, nang - 1);
  double c = std::cos(amin * blank.degrad);
  const double dc = nang > 1 ? (c - std::cos(amax * blank.degrad)) / (nang - 1) : 0.0;
  for (int i = 1; i <= nang; ++i) {
    // successive differences can step just past -1 at a range end of 180 deg
    blank.ang(i) = std::acos(std::clamp(c, -1.0, 1.0)) / blank.degrad;
    c -= dc;
  }
}

void filang(int& nang, std::string& fname, const int& lfname) {
  for (;;) {
    std::ifstream in;
    const std::string name = trim_right(fname);
    if (try_open_input(in, name)) {
      Arr1<double, kMaxAngles> list;
      int count = 0;
      if (read_angle_file(in, name, list, count)) {
        for (int i = 1; i <= count; ++i) blank.ang(i) = list(i);
        nang = count;
        return;
      }
    }
    fname = ask_file_name(lfname);
    if (first_five_blank(fname)) return;
  }
}

}  // namespace suite
