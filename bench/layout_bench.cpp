// Writing and reading records: every energy of a run writes listing lines and re-reads the
// Legendre table, so these layers sit on the hot path of long series.
#include <benchmark/benchmark.h>

#include <fstream>

#include "common/fieldin.h"
#include "common/fmt.h"

using namespace suite;

static void BM_ListingLine(benchmark::State& state) {
  double th = 12.5, e = 14.123456, s = 53.25, y = 1.234e5;
  for (auto _ : state) {
    std::string line = fstr("(F7.2,F10.5,1P,2E12.4)", th, e, s, y);
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(BM_ListingLine);

static void BM_LegendreRecord(benchmark::State& state) {
  const std::string rec =
      "  2.0000  53.250  0.2500  0.1000  0.0500  0.0250  0.0125  0.0060  0.0030  0.0010";
  double v[10];
  for (auto _ : state) {
    bool ok = read_items(rec, "(10F8.0)", {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_LegendreRecord);

// One angle line of a monoprod listing, written to a file stream as the listing is.
static void BM_AngleLineToStream(benchmark::State& state) {
  std::ofstream out("/dev/null");
  double th = 12.0, s = 14.821, e = 16.89471, thc = 16.16, sc = 8.249;
  for (auto _ : state) {
    write_record(out, "(F11.2,F10.3,F10.5,F10.2,F10.3,10X,1P,E10.3)", th, s, e, thc, sc);
    th += 1e-3;
  }
}
BENCHMARK(BM_AngleLineToStream);
