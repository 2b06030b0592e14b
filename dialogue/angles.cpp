#include "dialogue/dialogue.h"
#include "common/stub.h"

void anginp(const int&, double&, int&, int&, int&) { not_built("anginp"); }
