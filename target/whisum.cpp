#include "target/target.h"
#include "common/stub.h"

void whisum(const double&, const int&, const double&, const int&) { not_built("whisum"); }
