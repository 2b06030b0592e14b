#include "run/run.h"
#include "common/stub.h"

void rdnuma(const int&, const int&) { not_built("rdnuma"); }
