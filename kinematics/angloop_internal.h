#pragma once
// Angle-loop internals reached from tests.

// Back to the program-start values of the angle loop's run-long private values
// (no angle dialogue yet: one angle, centre-of-mass frame).
void reset_angle_loop_state();
