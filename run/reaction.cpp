#include "run/run.h"
#include "common/stub.h"

void reatyp(const int&, const int&) { not_built("reatyp"); }
void thresh(const int&, const int&, const int&, const int&) { not_built("thresh"); }
void dblval(const int&, const int&, const int&, const int&) { not_built("dblval"); }
void belthr(const double&, const double&, int&) { not_built("belthr"); }
