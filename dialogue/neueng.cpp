#include "dialogue/dialogue.h"
#include "common/stub.h"

void fndeng(int&, double&, int&, int&, int&, int&, int&, int&, double&, double&, double&, double&, int&, int&) { not_built("fndeng"); }
void neueng(int&, int&, double&, double&, double&, int&, int&, int&, double&, double&, int&, int&, int&, int&, double&, int&, int&) { not_built("neueng"); }
void prjeng(int&, int&, int&, int&, double&, double&, double&, double&, int&, int&, int&, double&, double&, int&, int&, int&, int&) { not_built("prjeng"); }
