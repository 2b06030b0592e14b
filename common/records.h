#pragma once
// The process-wide records of the calculation. Every member starts at zero or blanks; no
// procedure clears a whole record (reset_state() of common/saved.h, for tests only, clears
// them all). Energies and rest energies in MeV, momenta as p*c in MeV, angles in degrees,
// cross sections in mb/sr (mb when integrated), yields in neutrons/(sr*pC).
#include <string>

#include "common/array1.h"

// The most angles a listing holds: the size of the per-angle arrays below.
inline constexpr int kMaxAngles = 181;

// Angles, masses, per-angle cross sections and yields, cone values.
struct Blank {
  double degrad = 0;          // pi/180 (rad/deg), set at program start as atan(1)/45
  Arr1<double, 185> ang;      // angle list of the angle dialogue, deg (lab, or CM when ausg.icm=1);
                              // an entry theta-180 < 0 asks for the low-energy branch of theta
  Arr1<double, 4> amass;      // rest energies: 1 projectile, 2 target, 3 neutron, 4 residual (+ exc.)
  Arr1<double, kMaxAngles> yld;    // per-angle yield of the current energy, neutrons/(sr*pC)
  Arr1<double, kMaxAngles> sigcm;  // per-angle CM differential cross section, mb/sr
  double dblinv = 0;          // 1/MeV: reciprocal of the upper end of the double-valued range; 0 = none
  double thcmax = 0;          // CM angle of particle 3 where its lab angle is largest, deg (180: no cone)
  double thmax = 0;           // half opening angle of the emission cone, deg (180: all reachable)
  int nang = 0;               // number of entries of ang set by the last angle dialogue
};

// Reaction constants and the kinematics of the last evaluated energy (roles ip1..ip4).
struct Allgdt {
  double ethr = 0;      // threshold energy (lab kinetic energy of the projectile); 0 if Q >= 0
  double q_value = 0;   // Q-value as computed; exactly 0 below 1e-6 MeV; recipx: of the reciprocal
  double plab = 0;      // lab momentum of the projectile
  double wcm = 0;       // total CM energy (invariant mass)
  double betacm = 0;    // velocity of the CM frame (units of c)
  double gamcm = 0;     // Lorentz factor of the CM frame
  double scm = 0;       // wcm squared
  double e1cm = 0;      // total CM energy of the projectile
  double e2cm = 0;      // total CM energy of the target
  double pincm = 0;     // CM momentum of projectile and target
  double e3cm = 0;      // total CM energy of particle 3
  double beta3cm = 0;   // CM velocity of particle 3
  double gam3cm = 0;    // CM Lorentz factor of particle 3
  double bg3cm = 0;     // poutcm / rest energy of particle 3
  double e4cm = 0;      // total CM energy of particle 4
  double poutcm = 0;    // CM momentum of particles 3 and 4
  double beta4cm = 0;   // CM velocity of particle 4
  double gam4cm = 0;    // CM Lorentz factor of particle 4
  double bg4cm = 0;     // poutcm / rest energy of particle 4
};

// Angle frame, table-range flag, spectrum work table.
struct Ausg {
  int icm = 0;                 // 1 when blank.ang holds CM angles, 0 for lab angles
  int legout = 0;              // 1 when the last energy given to the Legendre reader lay outside
                               // the table's validity range
  Arr2<double, 10, 1000> spt;  // contspec spectrum work table, (field, row): 1 sorted neutron energy,
                               // 2 spectrum value, 3 angle, 4 neutron energy, 5 yield, 6 energy
                               // width, 7 projectile energy, 8 neutron-energy spacing, 9 neutrons
                               // produced in the step per pC, 10 integrated cross section
};

// Texts of the chosen reaction.
struct Char {
  std::string legfile = std::string(10, ' ');   // Legendre coefficient table file name (A10)
  std::string reaction = std::string(36, ' ');  // reaction text (A36)
  std::string elfile = std::string(12, ' ');    // stopping-power table file name (A12)
};

// Legendre coefficient window.
struct Int {
  Arr2<double, 11, 20> legtab;  // (row, value): up to ten table rows around the wanted energy;
                                // value 1 projectile energy (MeV), 2 zero-degree cross section,
                                // 3..20 absolute coefficients of orders 0..17 (mb/sr); after
                                // interpolation row 1 holds the values at the wanted energy
};

// Energy loss and reaction factors.
struct Loss {
  double elfac = 0;           // energy-loss adjustment factor of the setup table (default 1.0)
  double ex_res = 0;          // excitation energy of the residual nucleus, MeV
  double recfac = 0;          // recipx: spin-statistics factor of the reciprocal reaction * elfac
  Arr1<double, 100> elen;     // energies of the stopping-power table
  Arr1<double, 100> elsp;     // stopping powers of the table
  int nel = 0;                // number of points of the stopping-power table
};

// Particle roles, setup numbers, energy-series state, per-energy results.
struct Masse {
  int ip1 = 0, ip2 = 0, ip3 = 0, ip4 = 0;  // blank.amass indices of projectile, target,
                                           // observed particle and partner as computed
  int iap = 0, iat = 0;                    // mass numbers of projectile and target
  int ia_sum = 0;                          // iap + iat
  int izp = 0, izt = 0;                    // charge numbers of projectile and target
  int iz_sum = 0;                          // izp + izt
  int nstep = 0;          // energies of the current series still to run
  int nysum = 0;          // number of terms summed into the yield sums
  double ysum = 0;        // running sum of the yields at the first angle; then the integrated yield
  double yint = 0;        // integral yield of the current energy (neutrons/pC for 10 keV spread);
                          // recipx: integrated cross section of the reciprocal reaction, mb
  double ytsum = 0;       // running sum of yint; then the total neutron output, neutrons/pC
  double esig = 0;        // projectile energy at which the Legendre table is entered, MeV
  double enspac = 0;      // contspec: neutron-energy spacing of the downward series, MeV
  double sigint = 0;      // integrated cross section of the current energy, mb
  double ang1 = 0;        // |first angle| of the angle set, deg
};

// contspec run accumulators.
struct Old {
  double esum = 0;   // sum of yield * neutron energy at the first angle; / wsum at run end
  double wsum = 0;   // sum of yields at the first angle
  double nscan = 0;  // number of evaluated energies (real); printed minus 1 as scans
};

// Per-angle results of the observed particle.
struct Outp {
  Arr1<double, kMaxAngles> thcm;   // CM angle, deg
  Arr1<double, kMaxAngles> thlab;  // lab angle, deg
  Arr1<double, kMaxAngles> elab;   // lab kinetic energy, MeV
  Arr1<double, kMaxAngles> sglab;  // dOmega_lab/dOmega_cm (negative on the low-energy branch);
                                   // replaced by the lab cross section in mb/sr by the listing in
                                   // contspec, monoprod
};

// Per-angle results of the partner particle (recipx).
struct Outp2 {
  Arr1<double, kMaxAngles> th4lab;  // lab angle, deg
  Arr1<double, kMaxAngles> el4lab;  // lab kinetic energy, MeV
  Arr1<double, kMaxAngles> dom4;    // dOmega_lab/dOmega_cm
  Arr1<double, kMaxAngles> p4lab;   // lab momentum (p*c), MeV; 0 when below 1e-12
};

// Entrance-channel energy and partner energy.
struct Resn {
  double etot = 0;   // total lab energy of the entrance channel, MeV
  double e4lab = 0;  // total lab energy of the partner at the current angle, MeV (recipx)
};

extern Blank blank;
extern Allgdt allgdt;
extern Ausg ausg;
extern Char char_;
extern Int int_;
extern Loss loss;
extern Masse masse;
extern Old old;
extern Outp outp;
extern Outp2 outp2;
extern Resn resn;

// Back to the program-start state: every record, every saved value of common/saved.h, the
// listing and scratch files closed. For tests only; a run starts there.
void reset_state();

