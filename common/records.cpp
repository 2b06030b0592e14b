#include "common/records.h"

Blank blank;
Allgdt allgdt;
Ausg ausg;
Char char_;
Int int_;
Loss loss;
Masse masse;
Old old;
Outp outp;
Outp2 outp2;
Resn resn;

void reset_records() {
  blank = Blank{};
  allgdt = Allgdt{};
  ausg = Ausg{};
  char_ = Char{};
  int_ = Int{};
  loss = Loss{};
  masse = Masse{};
  old = Old{};
  outp = Outp{};
  outp2 = Outp2{};
  resn = Resn{};
}
