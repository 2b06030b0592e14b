#pragma once
// One typed answer: at most two numbers, separated by the first comma of a 12-character line.
// iblank = 1 for an empty answer (all four values 0). A bad line prints
// "  Input ERROR, repeat input! " and is read again.
void ndeflt(double& val1, int& ival1, int& iblank, double& val2, int& ival2);
