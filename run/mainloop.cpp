#include "run/run.h"
#include "common/stub.h"

[[noreturn]] void mainpg(int, int) { not_built("mainpg"); }
void indinp(const int&, const int&, const int&, const int&, int&) { not_built("indinp"); }
