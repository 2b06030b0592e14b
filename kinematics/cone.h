#pragma once
// Internal declarations of the kinematics subsystem.

// Back to the start-of-run state of relkin's saved values (the below-threshold report counter
// and contspec's count of cone evaluations). A run starts there; tests use it to begin a run.
void relkin_reset();

// relkin's saved energies of its last call: the energy as given and the energy at which the
// cross sections are taken.
void relkin_saved(double& e0, double& esc);
