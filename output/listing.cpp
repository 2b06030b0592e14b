#include "output/output.h"
#include "common/stub.h"

void heaout(const double&, const double&, const double&) { not_built("heaout"); }
void output(const double&, const double&, const int&, const double&) { not_built("output"); }
