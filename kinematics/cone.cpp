#include "kinematics/kinematics.h"
#include "common/stub.h"

void rauwin(const double&, double&, const double&, double&, double&, double&) { not_built("rauwin"); }
void phimax(const int&) { not_built("phimax"); }
void fndang(double&, double&, const int&, double&, double&, double&, double&, const int&) { not_built("fndang"); }
void chkang(const double&, int&, const int&) { not_built("chkang"); }
