#pragma once
// Stopping-power table, target thickness and yield factor, yield integration.

void elsinp();
void eloss(const double& ep, double& de, double& yf);
void whisum(const double& dstep, const int& nosetup, const double& ylast, const int& kgroup);
