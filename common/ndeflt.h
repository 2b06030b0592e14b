#pragma once
// One typed answer: at most two numbers, separated by the first comma of a 12-character line.

namespace suite {

// Writes val1, ival1 (first number as real and integer), val2, ival2, iblank (1: empty, all four
// 0); a bad line prints "  Input ERROR, repeat input! " and is read again.
void ndeflt(double& val1, int& ival1, int& iblank, double& val2, int& ival2);

}  // namespace suite
