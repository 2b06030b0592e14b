#include "xsdata/xsdata.h"
#include "common/stub.h"

void legint(const double&, const int&, const int&, int&) { not_built("legint"); }
