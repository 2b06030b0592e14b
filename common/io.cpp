/*
 * Opens files, reads lines and ends the run. The open functions close and clear the stream first,
 * so one stream object can serve several files in turn. The ending paths print their text, call
 * close_files, then leave_run with a status: 0 normal end, 1 stop text, 2 I/O error, 3 keyboard
 * input exhausted.
 */
#include "common/io.h"

#include <iostream>
#include <memory>
#include <utility>
#include <vector>

namespace suite {

namespace {
// Output files are written in pieces of this size: a listing runs to megabytes.
constexpr std::size_t kOutputBuffer = std::size_t{1} << 18;

// The buffer of output stream f, one for each stream the run opens, kept for the run.
char* output_buffer(const std::ofstream& f) {
  // Keyed by the stream's address. Each buffer is its own heap block, so it stays put when the
  // vector grows.
  static std::vector<std::pair<const std::ofstream*, std::unique_ptr<char[]>>> buffers;
  for (auto& [stream, buffer] : buffers)
    if (stream == &f) return buffer.get();
  buffers.emplace_back(&f, std::make_unique<char[]>(kOutputBuffer));
  return buffers.back().second.get();
}
}  // namespace

void open_output(std::ofstream& f, const std::string& name) {
  if (f.is_open()) f.close();
  f.clear();
  // Must come before open: once a file is open, the library may ignore a new buffer.
  f.rdbuf()->pubsetbuf(output_buffer(f), kOutputBuffer);
  f.open(name);  // for writing, from empty
  if (!f) io_error(name, "cannot be created for writing");
}

bool try_open_input(std::ifstream& f, const std::string& name) {
  if (f.is_open()) f.close();
  f.clear();
  f.open(name);
  return static_cast<bool>(f);
}

void open_input(std::ifstream& f, const std::string& name) {
  if (!try_open_input(f, name)) io_error(name, "cannot be opened (missing or unreadable)");
}

bool read_record(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // A line holding only a CR becomes empty but still counts as read.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string trim_right(const std::string& s) {
  // All blanks gives npos, hence an empty result; "AB  " gives end = 1 and keeps 2 characters.
  auto end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

void close_files() {
  std::cout.flush();
  if (listing.is_open()) listing.close();
  if (scratch.is_open()) scratch.close();
}

void stop_run(const std::string& text) {
  std::cout << text << '\n';
  close_files();
  leave_run(1);
}

void end_run() {
  close_files();
  leave_run(0);
}

void io_error(const std::string& file, const std::string& what) {
  std::cout.flush();
  std::cout << " I/O ERROR: file \"" << file << "\": " << what << '\n';
  close_files();
  leave_run(2);
}

std::string keyboard_line() {
  // Shows any prompt still buffered before the read waits.
  std::cout.flush();
  std::string line;
  if (!read_record(std::cin, line)) {
    std::cout << '\n' << " End of keyboard input: run ended." << '\n';
    close_files();
    leave_run(3);
  }
  return line;
}

void pause_run(const std::string& text) {
  std::cout << text << '\n';
  (void)keyboard_line();
}

}  // namespace suite
