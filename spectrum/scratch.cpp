#include "spectrum/spectrum.h"
#include "common/stub.h"

void whispc(int&, const int&) { not_built("whispc"); }
