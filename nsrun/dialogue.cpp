#include "nsrun/dialogue.h"

#include <string_view>

namespace nsrun {

namespace {

bool has(const std::string& line, std::string_view text) {
  return line.find(text) != std::string::npos;
}
bool starts(const std::string& line, std::string_view text) { return line.rfind(text, 0) == 0; }

// Texts of refusals, errors and stops: a run that shows one of them has failed.
constexpr std::string_view kFailures[] = {
    "Redo input",
    "Input ERROR",
    " ERROR in",
    "NOT accessible",
    "Outside the CONE",
    "Outside LEGENDRE",
    " STOP",
    "NO cross section DATA",
    "NOT enough data for SPLINE",
    "EMINL - EMAXL mess up",
    "was NOT successful",
    "End of keyboard input",
    "Energy out of range of LEGENDRE table",
    "interpolation ERROR",
    "Interpolation ERROR",
    "Conversion into projectile energy failed",
    "Consecutive neutron energies are equal",
    "ANGLE mismatch",
    "Spectrum table full",
    "step size was 0.",
    "Minimum allowed neutron energy spacing",
    "Number of steps set to 3",
    "BAD XA INPUT",
    "File name containing CM angles",
    "Angle file ",
    "sqrt of negative value avoided",
    "negative value might be serious",
    "below THRESHOLD",
};

// Warnings that leave the results usable; they are kept in the run record.
constexpr std::string_view kNotes[] = {
    "Possible offset",
    "might be too small",
    "If chosen angle",
    "Energy loss adjustment factor set to default",
};

std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

}  // namespace

const char* prog_name(Prog p) {
  switch (p) {
    case Prog::monoprod: return "monoprod";
    case Prog::monoprev: return "monoprev";
    case Prog::recipx: return "recipx";
    case Prog::contspec: return "contspec";
  }
  return "";
}

Reply Driver::fail(const std::string& line) {
  // Only the first text is kept, since later ones may merely follow from it.
  if (failure_.empty()) failure_ = line;
  return {Reply::close, ""};
}

Reply Driver::on_line(const std::string& line) {
  // A contspec series that runs to the end stops at the first neutron energy the beam can no
  // longer reach (it has slowed to the threshold): the series is complete, the answers go on.
  if (plan_.prog == Prog::contspec && spacing_asked_ > 0 && (has(line, "NOT accessible") ||
                                            starts(line, " Below THRESHOLD of:"))) {
    ended_.push_back(line);
    return {};
  }
  // In contspec an angle leaves the emission cone while the beam slows down: the spectrum at
  // that angle ends there.
  if (plan_.prog == Prog::contspec && has(line, "Outside the CONE")) {
    notes_.push_back(line);
    return {};
  }
  for (std::string_view f : kFailures)
    if (has(line, f)) return fail(line);
  for (std::string_view n : kNotes)
    if (has(line, n)) notes_.push_back(line);
  if (!failure_.empty()) return {};

  if (starts(line, " Stopped because of BLANK energy INPUT")) stopped_ = true;
  if (starts(line, " COMMENT: cross section and yield data depend")) commented_ = true;
  if (starts(line, "  Opens OUTPUT file: ")) {
    std::string name = line.substr(21);
    name.erase(0, name.find_first_not_of(' '));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    spectrum_files_.push_back(name);
  }

  // The prompts, in the order of the dialogues.
  if (has(line, " Enter ID")) {
    if (id_given_) return fail(line);  // asked again: the choice was rejected
    id_given_ = true;
    return {Reply::type, plan_.id + "\n"};
  }
  if (starts(line, " PROJECTILE energy or NEGATIVE") || starts(line, " Incoming NEUTRON energy") ||
      starts(line, " BEAM energy or NEGATIVE")) {
    if (next_energy_ < plan_.energies.size()) {
      spacing_asked_ = 0;
      return {Reply::type, plan_.energies[next_energy_++].energy + "\n"};
    }
    energies_done_ = true;
    return {Reply::type, "\n"};
  }
  if (starts(line, " OR using tabulated energy values")) {
    if (next_energy_ == 0) return fail(line);  // a step answer before any energy
    return {Reply::type, plan_.energies[next_energy_ - 1].step + "\n"};
  }
  if (starts(line, " Neutron energy SPACING at 0 deg")) {
    if (++spacing_asked_ > 1) return fail(line);
    return {Reply::type, plan_.spacing + "\n"};
  }
  if (starts(line, " NUMBER of ANGLES, NEGATIVE if C.M.")) {
    const std::size_t n = plan_.range_count > 0 ? static_cast<std::size_t>(plan_.range_count)
                                                : plan_.angles.size();
    std::string count(plan_.cm ? 1 : 0, '-');  // appended: gcc 12 -O3 warns falsely on "-" + text
    count += std::to_string(n);
    count += '\n';
    return {Reply::type, count};
  }
  if (starts(line, " NUMBER of ANGLES (lab.)")) {
    return {Reply::type, std::string(plan_.low_group ? "-1" : "1") + "\n"};
  }
  if (starts(line, " INPUT of ONE angle:")) return {Reply::type, plan_.angle + "\n"};
  if (starts(line, " INPUT of one ANGLE:")) {
    if (plan_.angles.empty()) return fail(line);
    return {Reply::type, plan_.angles[0] + "\n"};
  }
  if (starts(line, " INPUT of ANGLE values: LINE-BY-LINE")) {
    if (plan_.range_count > 0) return {Reply::type, "\n"};
    return {Reply::type, lines(plan_.angles)};
  }
  if (starts(line, " Constant SPACING options:")) return {Reply::type, "\n"};
  if (starts(line, " Enter MIN. and MAX. angle of RANGE")) {
    if (plan_.range_count == 0) return fail(line);
    return {Reply::type, plan_.range_text + "\n"};
  }
  if (starts(line, " LOW energy group OPTION=")) {
    low_group_offered_ = true;
    return {Reply::type, std::string(plan_.low_group ? "1" : "") + "\n"};
  }
  if (has(line, "Enter \"y\" to continue")) return fail(line);
  return {};
}

}  // namespace nsrun
