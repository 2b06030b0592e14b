/*
 * Starts a built program as a child process in its own temporary directory and gathers what it
 * printed, how it ended and the files it left. Fixtures and keyboard text are written before the
 * fork, and results are read back only once the child has been waited for. The remaining helpers
 * load project files or cut captured text into lines and numbers.
 */
#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace suite {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, not as an error.
static std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

static void spill(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

std::string source_file(const std::string& relpath) {
  return slurp(fs::path(SUITE_SOURCE_DIR) / relpath);
}

std::map<std::string, std::string> shipped_data() {
  std::map<std::string, std::string> f;
  for (const auto& entry : fs::directory_iterator(fs::path(SUITE_SOURCE_DIR) / "data"))
    if (entry.is_regular_file()) f[entry.path().filename().string()] = slurp(entry.path());
  return f;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  std::string line;
  while (std::getline(s, line)) out.push_back(line);
  return out;
}

// Blanks before the number are skipped and text after it is ignored: with start "E =", the line "E
// = 2.5 MeV" gives 2.5. A matching line without a number makes stod throw.
std::vector<double> values_after(const std::string& text, const std::string& start) {
  std::vector<double> out;
  for (const std::string& l : lines_of(text))
    if (l.rfind(start, 0) == 0) out.push_back(std::stod(l.substr(start.size())));
  return out;
}

std::vector<std::string> after_mass_line(const std::string& screen) {
  std::vector<std::string> l = lines_of(screen);
  std::size_t k = 0;
  while (k < l.size() && l[k] != " Uses  2020 mass table") ++k;
  return k < l.size() ? std::vector<std::string>(l.begin() + static_cast<long>(k) + 1, l.end())
                      : std::vector<std::string>{};
}

RunResult run_program(const std::string& name, const std::map<std::string, std::string>& files,
                      const std::string& keyboard, double seconds) {
  // mkdtemp overwrites the six X's in place, so the template must be a modifiable string.
  std::string tmpl = (fs::temp_directory_path() / "suite-run-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  fs::path dir = tmpl;
  fs::path io = dir / ".io";
  fs::create_directory(io);
  for (const auto& [fname, text] : files) spill(dir / fname, text);
  // Input from a file ends by itself, so a program asking for more than was scripted meets end of
  // file instead of waiting.
  spill(io / "stdin", keyboard);
  std::string exe = (fs::path(SUITE_BIN_DIR) / name).string();

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open((io / "stdin").c_str(), O_RDONLY);
    int out = open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit leaves without running the exit handlers or flushing
    // the stream buffers copied from the test process.
    _exit(127);
  }
  RunResult r;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int wstatus = 0;
  for (;;) {
    pid_t w = waitpid(pid, &wstatus, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // This wait blocks until the killed child is reaped, before its output is read.
      waitpid(pid, &wstatus, 0);
      r.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!r.timed_out && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  r.screen = slurp(io / "stdout");
  r.errors = slurp(io / "stderr");
  fs::remove_all(io);
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) r.files[entry.path().filename().string()] = slurp(entry.path());
  fs::remove_all(dir);
  return r;
}

}  // namespace suite
