// Coverage for libFuzzer from g++'s -fsanitize-coverage=trace-pc: every instrumented block calls
// suite_fuzz_trace_pc (renamed from g++'s hook when the library is built), which counts its
// return address in one of 64 Ki counters that libFuzzer is given as its 8-bit counters.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);
extern "C" void __sanitizer_cov_pcs_init(const std::uintptr_t* beg, const std::uintptr_t* end);

namespace {

constexpr std::size_t kCounters = std::size_t{1} << 16;
alignas(64) std::uint8_t counters[kCounters];
std::uintptr_t pcs[2 * kCounters];  // per counter a stand-in "pc" and its flags (0)

struct Register {
  Register() {
    for (std::size_t i = 0; i < kCounters; ++i) pcs[2 * i] = i + 1;
    __sanitizer_cov_8bit_counters_init(counters, counters + kCounters);
    __sanitizer_cov_pcs_init(pcs, pcs + 2 * kCounters);
  }
} registered;

}  // namespace

extern "C" void suite_fuzz_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  ++counters[(pc ^ (pc >> 15)) % kCounters];
}

// g++ also traces comparisons of floating-point numbers, which libFuzzer does not read.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}
