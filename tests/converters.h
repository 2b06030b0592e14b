#pragma once
// Running the converters from the tests: every converter test runs its tool through these, in
// the current (temporary) directory, and takes its ENDF-6 inputs from the files of tests/data/.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace suite {

struct ToolRun {
  int status;            // exit status, -1 if the command did not end normally
  std::string out, err;  // what it wrote to standard output and standard error
};

// A shell command run in the current directory, its output kept in out.txt and err.txt there
// (with `together`, both in out.txt in the order written, and err empty).
inline ToolRun run_command(const std::string& line, bool together = false) {
  const int rc = std::system((line + (together ? " >out.txt 2>&1" : " >out.txt 2>err.txt")).c_str());
  auto slurp = [](const char* n) {
    std::ifstream f(n, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  };
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp("out.txt"), slurp("err.txt")};
}

// A converter of build/bin ("endf2leg f.endf 50 f.leg").
inline ToolRun run_converter(const std::string& args) { return run_command(std::string(SUITE_BIN_DIR) + "/" + args); }

// A script of tools/ ("make-data.sh raw bin out").
inline ToolRun run_script(const std::string& args, bool together = false) {
  return run_command(std::string(SUITE_SOURCE_DIR) + "/tools/" + args, together);
}

// The folder of the test fixtures, and one of them copied into the current directory as `as`.
inline std::string fixture_dir() { return std::string(SUITE_SOURCE_DIR) + "/tests/data"; }
inline void copy_fixture(const std::string& name, const std::string& as) {
  std::filesystem::copy_file(fixture_dir() + "/" + name, as, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace suite
