#include "run/run.h"
#include "common/stub.h"

void rdstup(const std::string&, int&, const int&, const int&) { not_built("rdstup"); }
