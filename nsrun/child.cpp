#include "nsrun/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace nsrun {

namespace {

// A write to a pipe may take only part of the text, so the loop goes on from done until all of s
// is out.
bool write_all(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;  // the program has closed its keyboard (ended)
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

volatile std::sig_atomic_t stop_received = 0;

extern "C" void on_stop_signal(int sig) {
  if (stop_received == 0) stop_received = sig;
}

// Ends a program that is still running after a stop signal: SIGTERM, then SIGKILL when it has
// not ended within two seconds. Returns its wait status.
int end_program(pid_t pid) {
  ::kill(pid, SIGTERM);
  const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int st = 0;
  for (;;) {
    const pid_t w = ::waitpid(pid, &st, WNOHANG);
    if (w == pid) return st;
    if (w < 0 && errno != EINTR) return st;
    if (std::chrono::steady_clock::now() > grace) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return st;
}

}  // namespace

void catch_stop_signals() {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old{};
    ::sigaction(sig, nullptr, &old);
    // A signal ignored when nsrun started (nohup, a background job) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the signal wakes the poll of run_child
    ::sigaction(sig, &sa, nullptr);
  }
}

int stop_signal() { return stop_received; }

std::string signal_name(int sig) {
  switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
  }
  std::string name = "signal ";  // appended: gcc 12 -O3 warns falsely on "text" + string
  name += std::to_string(sig);
  return name;
}

ChildResult run_child(const std::vector<std::string>& argv, const std::string& dir,
                      double seconds, const std::function<Reply(const std::string&)>& on_line) {
  ChildResult res;
  if ((res.interrupted = stop_signal()) != 0) return res;
  // A program that ends while an answer is being written must not end nsrun.
  ::signal(SIGPIPE, SIG_IGN);
  int in_pipe[2], out_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) {
    res.start_error = std::strerror(errno);
    return res;
  }
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    res.start_error = std::strerror(errno);
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    return res;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The error of a failed chdir or exec comes back through this pipe.
  int err_pipe[2];
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    res.start_error = std::strerror(errno);
    return res;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(out_pipe[1], 2);
    int e = 0;
    if (::chdir(dir.c_str()) != 0) {
      e = errno;
    } else {
      ::execv(args[0], args.data());
      e = errno;
    }
    ssize_t w = ::write(err_pipe[1], &e, sizeof e);
    (void)w;
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (pid < 0) {
    res.start_error = std::strerror(errno);
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return res;
  }
  int child_errno = 0;
  ssize_t got;
  while ((got = ::read(err_pipe[0], &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {
  }
  if (got == sizeof child_errno)
    res.start_error = std::string("cannot start ") + argv[0] + ": " + std::strerror(child_errno);
  ::close(err_pipe[0]);

  int keyboard = in_pipe[1];
  // In the clock's own unit, from a double: no bound a user can type overflows it.
  const auto bound = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::min(seconds, kMaxSeconds)));
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::string pending;
  bool eof = !res.start_error.empty();
  while (!eof) {
    if ((res.interrupted = stop_signal()) != 0) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      res.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd p{out_pipe[0], POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
    if (r < 0 && errno != EINTR) break;
    if (r <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(out_pipe[0], buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) {
      eof = true;
      break;
    }
    res.screen.append(buf, static_cast<std::size_t>(n));
    pending.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      const Reply reply = on_line(line);
      if (keyboard < 0) continue;
      if (reply.kind == Reply::type) {
        res.typed += reply.text;
        if (!write_all(keyboard, reply.text)) {
          ::close(keyboard);
          keyboard = -1;
        }
      } else if (reply.kind == Reply::close) {
        ::close(keyboard);
        keyboard = -1;
      }
    }
  }
  if (!pending.empty()) on_line(pending);
  if (keyboard >= 0) ::close(keyboard);
  ::close(out_pipe[0]);
  int st = 0;
  if (res.interrupted) {
    st = end_program(pid);
  } else {
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }
  if (WIFEXITED(st)) res.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) res.signal = WTERMSIG(st);
  return res;
}

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string all(path);
  std::size_t start = 0;
  // The test is <= so that an empty last entry is visited too: "/bin:" gives "/bin" and then the
  // current directory.
  while (start <= all.size()) {
    std::size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string d = all.substr(start, end - start);
    if (d.empty()) d.assign(1, '.');  // not from a literal: a false -Wrestrict of gcc 12 -O3
    const std::string full = d + "/" + name;
    if (::access(full.c_str(), X_OK) == 0) return full;
    start = end + 1;
  }
  return "";
}

}  // namespace nsrun
