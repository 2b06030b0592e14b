#pragma once
// Listing internals reached from tests.

// Back to the program-start values of the run-long listing state (no contspec output call yet,
// recipx's last laboratory cross sections 0).
void reset_listing_state();
