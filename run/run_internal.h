#pragma once
// Run control values used only inside the run-control subsystem.

namespace suite {

// MeV: reactions with a larger |Q| are not offered; the main loop sends them back to the choice.
constexpr double kQLimit = 40;

}  // namespace suite
