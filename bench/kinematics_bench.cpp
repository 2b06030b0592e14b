// Quiet kinematic evaluations: the neutron-energy searches make dozens of them per energy.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "common/records.h"
#include "kinematics/kinematics.h"
#include "run/run.h"

using namespace suite;

namespace {
// T(p,n)3He set up for quiet evaluations (rest energies, MeV).
void tritium_target() {
  reset_state();
  blank.degrad = 0.017453292519943295;
  blank.amass(1) = 938.272088;
  blank.amass(2) = 2808.921132;
  blank.amass(3) = 939.565420;
  blank.amass(4) = 2808.391607;
  allgdt.q_value = blank.amass(1) + blank.amass(2) - blank.amass(3) - blank.amass(4);
  reatyp(0, 0);
}

// One quiet evaluation of T(p,n)3He at projectile energy e (MeV); the neutron energy at 0
// degrees.
double quiet_evaluation(double e) {
  const int irecip = 0, iinv = 0, iquiet = 1, nosetup = 1;
  double yang1 = 0, en3 = 0, dekev = 0, yfac = 0;
  int iover = 0, kstep = 0, kgroup = 0, idbl = 0;
  relkin(irecip, 1, 2, 3, 4, yang1, e, iquiet, en3, iinv, iover, dekev, yfac, kstep, nosetup,
         kgroup, idbl);
  return en3;
}
}  // namespace

static void BM_QuietEvaluation(benchmark::State& state) {
  tritium_target();
  for (auto _ : state) benchmark::DoNotOptimize(quiet_evaluation(2.0));
}
BENCHMARK(BM_QuietEvaluation);

static void BM_ThresholdAndRange(benchmark::State& state) {
  reset_state();
  blank.degrad = 0.017453292519943295;
  blank.amass(1) = 938.272088;
  blank.amass(2) = 6533.833;   // 7Li
  blank.amass(3) = 939.565420;
  blank.amass(4) = 6534.184;   // 7Be
  allgdt.q_value = blank.amass(1) + blank.amass(2) - blank.amass(3) - blank.amass(4);
  const int irecip = 0, iinv = 0;
  for (auto _ : state) {
    allgdt.ethr = 0;
    blank.dblinv = 0;
    reatyp(irecip, iinv);
    benchmark::DoNotOptimize(blank.dblinv);
  }
}
BENCHMARK(BM_ThresholdAndRange);

// The CM angles of the 181 laboratory angles 0..180 of one energy, as the angle loop searches
// them: T(p,n)3He at 10 MeV, where every laboratory angle is reachable.
static void BM_AngleSearches(benchmark::State& state) {
  tritium_target();
  quiet_evaluation(10.0);
  phimax(3);
  for (auto _ : state) {
    for (int i = 0; i <= 180; ++i) {
      double thin = i, thout = 0, thc = 0, y3 = 0, y4 = 0, xs = 0;
      fndang(thin, thout, 0, thc, y3, y4, xs, 3);
      benchmark::DoNotOptimize(thc);
    }
  }
  state.SetItemsProcessed(state.iterations() * 181);
}
BENCHMARK(BM_AngleSearches);
