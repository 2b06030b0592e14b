// The end of a run for the fuzz targets: an exception in place of leaving the process.
#include "fuzz/ends.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "common/io.h"
#include "common/records.h"

namespace suite {

void leave_run(int status) { throw fuzz::RunEnded{status}; }

namespace fuzz {

void one_run(const std::function<void()>& f) {
  reset_state();
  try {
    f();
  } catch (const RunEnded&) {
  }
  close_files();
}

namespace {
struct Discard : std::streambuf {
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
std::string made_dir;
void remove_work_directory() {
  std::error_code ignored;
  std::filesystem::remove_all(made_dir, ignored);
}
}  // namespace

std::streambuf* discard() {
  static Discard* const d = new Discard;  // never destroyed: the screen is flushed at exit
  return d;
}

void work_directory(std::initializer_list<const char*> data_files) {
  std::string dir = (std::filesystem::temp_directory_path() / "suite-fuzz-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) std::abort();
  made_dir = dir;
  std::atexit(remove_work_directory);
  for (const char* name : data_files)
    std::filesystem::copy_file(std::filesystem::path(SUITE_SOURCE_DIR) / "data" / name,
                               std::filesystem::path(dir) / name);
  std::filesystem::current_path(dir);
}

}  // namespace fuzz

}  // namespace suite
