#include "kinematics/kinematics.h"
#include "common/stub.h"

void relkin(const int&, const int&, const int&, const int&, const int&, double&, double&, const int&, double&, const int&, int&, const double&, double&, int&, const int&, int&, int&) { not_built("relkin"); }
void partd(const int&, const int&, const double&, const double&, const double&) { not_built("partd"); }
