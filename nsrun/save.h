#pragma once
// Every file nsrun writes goes through save_file: the whole text is written and the close
// checked, so that a full disk or a lost permission ends the run with the file's name instead
// of leaving a file cut short behind a report of success.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace nsrun {

// A file of the run directory could not be made or written; nsrun ends with exit status 74.
struct WriteError {
  std::string message;  // names the file and the system's reason
};

// Writes `text` as the whole of file p. With `replace` the text goes to p.new first and takes
// p's name only when all of it is written, so that a failed write keeps the file that was there.
inline void save_file(const std::filesystem::path& p, std::string_view text, bool replace = false) {
  const std::string target = p.string();
  const std::string path = replace ? target + ".new" : target;
  const auto fail = [&](int e) {
    if (replace) ::unlink(path.c_str());
    return WriteError{"cannot write " + target + ": " + std::strerror(e)};
  };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw fail(errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      throw fail(e);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR) throw fail(errno);
  if (replace && ::rename(path.c_str(), target.c_str()) != 0) throw fail(errno);
}

}  // namespace nsrun
