// The listing file laid out on threads of its own, or by the run where there are none: the file
// must hold exactly what the same writes give when laid out at once (format_records,
// list_record), in the order they were made.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <string>

#include "capture.h"
#include "common/fmt.h"
#include "common/recordfile.h"

using namespace suite;

namespace {

constexpr char kAngle[] = "(F11.2,F10.3,F10.5,F10.2,F10.3,10X,1P,E10.3)";
constexpr char kTitle[] = "('1REACTION ',A36,/)";
constexpr char kCount[] = "(' ANGLES',I5,' FROM',F8.2)";

TEST(RecordFile, HoldsEveryRecordAndStreamByteInOrder) {
  // -1: no writer threads, each batch laid out and written as it is handed over.
  for (int writers : {-1, 1, 2, 3}) {
    SCOPED_TRACE(std::to_string(writers) + " writers");
    TempDir dir;
    RecordFile f;
    f.open("out.dat", writers);
    ASSERT_TRUE(f.is_open() && f.good());
    std::string expected;
    // Enough records for many hand-overs to the writers, and for the run to wait on them; with
    // one writer, and with several laying out batches side by side.
    for (int e = 1; e <= 40; ++e) {
      write_record(f, kTitle, std::string("T(p,n)3He  energy ") + std::to_string(e));
      expected += format_records(kTitle, {std::string("T(p,n)3He  energy ") + std::to_string(e)});
      write_list(f, "list", e, 0.25 * e);
      expected += list_record({"list", e, 0.25 * e});
      write_record(f, kCount, 181, 0.5 * e);
      expected += format_records(kCount, {181, 0.5 * e});
      for (int i = 1; i <= 181; ++i) {
        const double th = i - 1, x = 1.0 / (i + e), y = 3e-4 * i;
        write_record(f, kAngle, th, 1e3 * x, 17.0 - x, th + x, 1e4 * x, y);
        expected += format_records(kAngle, {th, 1e3 * x, 17.0 - x, th + x, 1e4 * x, y});
      }
      // A layout made at run time, and records of FItems.
      const std::string made = "(' E=',F" + std::to_string(8 + e % 3) + ".3)";
      write_records(f, Layout::runtime(made), {FItem(1.5 * e)});
      expected += format_records(Layout::runtime(made), {FItem(1.5 * e)});
      f << "raw " << e << '\n';
      expected += "raw " + std::to_string(e) + "\n";
    }
    f.close();
    EXPECT_FALSE(f.is_open());
    EXPECT_FALSE(f.fail());
    EXPECT_EQ(dir.read("out.dat"), expected);
  }
}

// The threads of this process.
int threads_now() {
  int n = 0;
  for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// This thread kept to one of its processors while in scope.
struct OnOneProcessor {
  cpu_set_t all;
  OnOneProcessor() {
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &all)) {
        CPU_SET(c, &one);
        break;
      }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OnOneProcessor() { sched_setaffinity(0, sizeof all, &all); }
};

TEST(RecordFile, OnOneProcessorTheRunWritesItsOwnRecords) {
  TempDir dir;
  RecordFile f;
  std::string expected;
  {
    const OnOneProcessor one;
    const int before = threads_now();
    f.open("out.dat");
    EXPECT_EQ(threads_now(), before);  // no writer thread started
    for (int i = 0; i < 1500; ++i) {
      write_record(f, kCount, i, 0.5 * i);
      expected += format_records(kCount, {i, 0.5 * i});
    }
    f.close();
  }
  EXPECT_FALSE(f.fail());
  EXPECT_EQ(dir.read("out.dat"), expected);
}

TEST(RecordFile, FlushPutsEverythingSoFarInTheFile) {
  TempDir dir;
  RecordFile f;
  f.open("out.dat");
  write_record(f, kCount, 3, 1.25);
  f << "after\n";
  f.flush();
  EXPECT_EQ(dir.read("out.dat"), format_records(kCount, {3, 1.25}) + "after\n");
  EXPECT_TRUE(f.good());
  // Reopened, the file starts again.
  f.open("out.dat");
  write_record(f, kCount, 4, 2.5);
  f.close();
  EXPECT_EQ(dir.read("out.dat"), format_records(kCount, {4, 2.5}));
}

TEST(RecordFile, FailuresShowInTheStreamState) {
  TempDir dir;
  RecordFile f;
  write_record(f, kCount, 1, 1.0);  // not open
  EXPECT_TRUE(f.bad());
  f.clear();
  f.open("no-such-dir/out.dat");
  EXPECT_TRUE(f.fail());
  EXPECT_FALSE(f.is_open());
  // A device that takes nothing: the writes are lost, and close says so, with writer threads
  // and without.
  for (int writers : {0, -1}) {
    f.clear();
    f.open("/dev/full", writers);
    ASSERT_TRUE(f.is_open());
    for (int i = 0; i < 2000; ++i) write_record(f, kCount, i, 1.0);
    f.close();
    EXPECT_TRUE(f.fail()) << writers << " writers";
  }
}

}  // namespace
