#pragma once
// contspec post-processing: scratch file back to spectra and spectrum files.

void whispc(int& idbl, const int& iinv);
