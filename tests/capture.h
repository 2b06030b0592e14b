#pragma once
// Unit-test helpers: catch the screen, feed the keyboard, work in a temporary directory.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "common/io.h"

namespace suite {

// Everything written to std::cout while alive.
struct ScreenCapture {
  std::ostringstream text;
  std::streambuf* saved;
  ScreenCapture() : saved(std::cout.rdbuf(text.rdbuf())) {}
  ~ScreenCapture() { std::cout.rdbuf(saved); }
  std::string str() const { return text.str(); }
};

// std::cin reads the given text while alive (end of input after it).
struct KeyboardFeed {
  std::istringstream text;
  std::streambuf* saved;
  explicit KeyboardFeed(const std::string& s) : text(s), saved(std::cin.rdbuf(text.rdbuf())) {
    std::cin.clear();
  }
  ~KeyboardFeed() {
    std::cin.rdbuf(saved);
    std::cin.clear();
  }
};

// A temporary working directory, entered while alive; files can be written and read back.
struct TempDir {
  std::filesystem::path dir, saved;
  TempDir() {
    saved = std::filesystem::current_path();
    std::string t = (std::filesystem::temp_directory_path() / "suite-unit-XXXXXX").string();
    dir = mkdtemp(t.data());
    std::filesystem::current_path(dir);
  }
  ~TempDir() {
    close_files();
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(dir);
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream f(dir / name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

}  // namespace suite
