#include "kinematics/kinematics.h"
#include "common/stub.h"

void timrev(const double&, double&, double&, const double&, const double&, const double&) { not_built("timrev"); }
void fnrcen(const double&, double&) { not_built("fnrcen"); }
