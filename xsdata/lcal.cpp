#include "xsdata/xsdata.h"
#include "common/stub.h"

void lcal(const double&, const double&, double&, const int&, const int&, double&) { not_built("lcal"); }
void coef(const int&, const int&, const double&, const double&, double&, const int&) { not_built("coef"); }
