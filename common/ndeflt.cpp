#include "common/ndeflt.h"
#include "common/stub.h"

void ndeflt(double&, int&, int&, double&, int&) { not_built("ndeflt"); }
