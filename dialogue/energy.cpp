#include "dialogue/dialogue.h"
#include "common/stub.h"

void enginp(const int&, const int&, const int&, const int&, int&) { not_built("enginp"); }
void eninpo(const int&, double&, const int&, const int&, const int&, int&) { not_built("eninpo"); }
