#pragma once
// The spectra behind the sources: where a thick-target series ends, where the low-energy group
// of a double-valued reaction has to be computed on its own, and the one spectrum per angle made
// of the two neutron groups.
#include <string>
#include <utility>
#include <vector>

#include "nsrun/tables.h"

namespace nsrun {

// Kinetic energy (MeV) of the neutron emitted at 0 degrees on the high-energy branch for the
// beam energy t (MeV); 0 below the threshold. Relativistic two-body kinematics of `r`.
double neutron_energy_0deg(const Reaction& r, double t);

// Upper end (MeV) of the beam energies at which the laboratory cross sections are double
// valued: the energy at which the residual nucleus can leave a neutron at rest in the
// laboratory. 0 when there is no finite upper end (exothermic reaction, or a projectile not
// lighter than the target).
double double_valued_top(const Reaction& r);

// The lowest beam energy a thick target slows the beam to: the threshold of an endothermic
// reaction, the lowest energy of the Legendre table otherwise (the higher of the two).
double beam_end(const Reaction& r);

// Steps of `spacing` MeV in 0-degree neutron energy from the beam energy `beam` down to the
// beam energy `end`: every point of the series lies at or above the end. With `one_more` one
// point beyond, at which the program itself ends the series (an energy it cannot reach).
int steps_to(const Reaction& r, double beam, double end, double spacing, bool one_more);

// A spectrum: (neutron energy MeV, neutrons/(MeV sr uC)) in rising energy.
using Spectrum = std::vector<std::pair<double, double>>;

// The two groups as one spectrum, energies strictly rising. Each group (in the order of the
// series) is cut where its energy turns and each piece put in rising energy; pieces side by
// side are joined point to point (no zero between them), pieces that overlap in energy are
// added on the union of their points (each taken as 0 outside its own energies).
Spectrum join_groups(const Spectrum& low, const Spectrum& high);

// Integral (neutrons/(sr uC)) and mean energy (MeV) of a spectrum taken linear between its
// points (both exact for that shape).
double spectrum_yield(const Spectrum& s);
double spectrum_mean(const Spectrum& s);

// spectrum.csv: the joined spectrum of one angle.
void write_spectrum_csv(const std::string& path, const Spectrum& s);
// Reads it back; empty when the file is missing.
Spectrum read_spectrum_csv(const std::string& path);

}  // namespace nsrun
