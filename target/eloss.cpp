#include "target/target.h"
#include "common/stub.h"

void elsinp() { not_built("elsinp"); }
void eloss(const double&, double&, double&) { not_built("eloss"); }
