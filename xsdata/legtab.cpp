#include "xsdata/xsdata.h"
#include "common/stub.h"

void readtb(int&, const double&, int&) { not_built("readtb"); }
void tabdat(double&, const double&, double&, const int&, int&, double&, double&, int&) { not_built("tabdat"); }
void tabsca(const double&, double&, double&, int&, const int&) { not_built("tabsca"); }
