// Fuzz target: a whole run of one program (the identity it is built with) on the shipped
// tables, the input being everything typed at the keyboard. Whatever is typed, the run ends in
// order (a stop text, the end of input) without a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "common/program.h"
#include "fuzz/ends.h"
#include "run/run.h"

using namespace suite;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::work_directory({"setyie.tab", "setrec.tab", "mass.tab", "tpn.leg", "ddn.leg", "tdn.leg", "lipn.leg",
                        "lipx.leg", "bean.leg", "ptn.leg", "pli.leg", "bea1.leg", "bea2.leg", "bepn.leg",
                        "lidn.leg", "tpn-t2.stp", "tpn-tit2.stp", "ddn-d2.stp", "ddn-tid2.stp", "tdn-t2.stp",
                        "tdn-tit2.stp", "lipn-li.stp", "lipn-lif.stp", "bean-be.stp", "ptn-h2.stp",
                        "pli-h2.stp", "bepn-be.stp", "lidn-li.stp", "lidn-lif.stp"});
  std::cout.rdbuf(fuzz::discard());  // the screen is not looked at
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream keys(std::string(reinterpret_cast<const char*>(data), size));
  std::streambuf* const keyboard = std::cin.rdbuf(keys.rdbuf());
  const int irecip = is_program(Program::recipx) ? 1 : 0;
  const int iwhite = is_program(Program::contspec) ? 1 : 0;
  fuzz::one_run([&] {
    int iinv = 0, idbl = 0;
    mainpg(irecip, iwhite, iinv, idbl);
  });
  std::cin.rdbuf(keyboard);
  return 0;
}
