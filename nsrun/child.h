#pragma once
// Running one program as a child process: no shell, the program started directly in its run
// directory, its screen (stdout and stderr) read through a pipe while the answers are written
// to its keyboard (stdin) as its prompts come, and its run time bounded.
#include <functional>
#include <string>
#include <vector>

namespace nsrun {

// What the driver does after a screen line: type lines, end the keyboard, or wait.
struct Reply {
  enum Kind { wait, type, close } kind = wait;
  std::string text;  // for type: the lines to type, each ending with '\n'
};

struct ChildResult {
  std::string screen;      // everything the program wrote, in order
  std::string typed;       // everything typed, exactly
  int status = -1;         // exit status, -1 when it did not exit normally
  int signal = 0;          // the signal that ended it, if any
  bool timed_out = false;  // killed at the time bound
  int interrupted = 0;     // a stop signal nsrun received (see catch_stop_signals); the program
                           // was ended, or not started when the signal came first
  std::string start_error; // the program could not be started
};

// The longest time bound kept: longer ones (up to any finite number of seconds) mean no bound
// in practice, 31 years, and keep the deadline inside the clock's range.
constexpr double kMaxSeconds = 1e9;

// argv[0] is the program's path. on_line sees every complete screen line (without '\n').
// A time bound of `seconds` (above 0; above kMaxSeconds counts as kMaxSeconds).
ChildResult run_child(const std::vector<std::string>& argv, const std::string& dir,
                      double seconds, const std::function<Reply(const std::string&)>& on_line);

// From this call on SIGTERM, SIGINT and SIGHUP no longer end nsrun at once: the first one is
// kept, run_child ends its program when it comes, and stop_signal() returns it (0: none came),
// so that nsrun can record the run as interrupted before it ends.
void catch_stop_signals();
int stop_signal();
// "SIGTERM", "SIGINT", "SIGHUP", else "signal N".
std::string signal_name(int sig);

// The first directory of PATH that holds an executable `name`, or "".
std::string find_on_path(const std::string& name);

}  // namespace nsrun
