/*
 * Defines once each record that the header declares extern.
 */
#include "common/records.h"

Blank blank;
Allgdt allgdt;
Ausg ausg;
Char char_;
Int int_;
Loss loss;
Masse masse;
Old old;
Outp outp;
Outp2 outp2;
Resn resn;
