#include "kinematics/kinematics.h"
#include "common/stub.h"

void allcal(const int&, const int&, const int&, double&, double&, const int&, double&, const int&, int&, const double&, double&, int&, const int&, double&, double&, int&, int&) { not_built("allcal"); }
void angcal(const int&, const int&, const int&, double&, int&, int&, double&, double&, const int&, double&, const int&, int&, const double&, double&, double&) { not_built("angcal"); }
