#pragma once
// An output file whose records are laid out and written by threads of its own.
//
// The listing takes most of a run's formatting: every angle of every energy is a line of five to
// nine fields. A RecordFile keeps what write_record hands it (the layout and a copy of the items)
// and passes them on in batches to its writer threads, which lay the records out and write them
// in the order they came, while the run goes on with the next energy. Where the run has
// processors to spare, two writers lay out two batches at a time, and each batch is written in
// its turn. On one processor, or where no thread can be started, there are no writers: each
// batch is laid out and written as it is handed over. Bytes written to it as a stream
// (operator<<, write_list) keep their place among the records. One thread, the one that opened
// it, writes to a RecordFile.
//
// It is used as an std::ofstream is: open, is_open, close, and the stream state. A write that
// fails sets no state while the run goes on (as with a buffered file); close, after every record
// is written, sets failbit when any write failed. flush() returns once everything so far is in
// the file. The writer threads are not copied by fork(): a forked child must exec before it
// writes to, flushes or closes a file that its parent has open.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "common/fmt.h"
#include "common/layout.h"

namespace suite {

class RecordFile : public std::ostream {
 public:
  RecordFile();
  ~RecordFile() override;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Create or replace file name for writing; failbit when it cannot be. With this many writer
  // threads (0: two where the run may use four processors or more, none where it has one, else
  // one; below 0: none), or as many of them as the machine can start.
  void open(const std::string& name, int writers = 0);
  bool is_open() const { return file_ != nullptr; }
  // Every record written, the writers stopped, the file closed; failbit when a write failed.
  void close();

  // One record (or several, as its layout makes them) of items a...
  template <class... A>
  void record(const Layout& layout, const A&... a) {
    if (!is_open()) return not_open();
    if (!layout.literal()) {
      const std::array<FItem, sizeof...(A)> items{FItem(a)...};
      return lay_out_here(layout, items.data(), items.size());
    }
    begin_record(layout, sizeof...(A));
    if constexpr ((std::is_arithmetic_v<A> && ...)) {
      // Numbers only (an angle line): their slots in one run, through one pointer.
      char* p = batch_.take(kItemSlot * sizeof...(A));
      (put_number(p, a), ...);
    } else {
      (put(a), ...);
    }
    end_record();
  }
  void records(Layout layout, const FItem* items, std::size_t n);

 private:
  // What the run has handed over and the writers have not yet written, as one run of bytes: for
  // each record a Head and its items, each in its slot (kItemSlot, common/fmt.h; a text follows
  // its slot); for stream bytes a Head without a program and the bytes. Written and read in
  // order, it stays small: little more than the text it turns into.
  struct Head {
    const layout::Program* program;  // the layout's program; null for stream bytes
    const char* text;                // the layout as written, for the writers' messages
    std::uint32_t size;              // of text
    std::uint32_t count;             // items, or stream bytes
  };
  static_assert(sizeof(Head) == 24 && offsetof(Head, count) == offsetof(Head, size) + 4);
  struct Batch {
    std::unique_ptr<char[]> data;
    std::size_t size = 0, capacity = 0;
    std::size_t records = 0;
    char* grow(std::size_t n) {
      room(n);
      return take(n);
    }
    void room(std::size_t n) {
      if (size + n > capacity) reserve(size + n);
    }
    // n bytes of the room made before.
    char* take(std::size_t n) {
      char* p = data.get() + size;
      size += n;
      return p;
    }
    void reserve(std::size_t n);
  };
  class StreamBytes : public std::streambuf {
   public:
    explicit StreamBytes(RecordFile& f) : file_(f) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

   private:
    RecordFile& file_;
  };

  // Records per batch handed over to the writers.
  static constexpr std::size_t kBatchRecords = 512;

  void not_open();
  void lay_out_here(Layout layout, const FItem* items, std::size_t n);
  // A record's head, with room made for its n items' slots.
  void begin_record(const Layout& layout, std::size_t n) {
    // Field by field from registers: a Head put together on the stack and copied whole would
    // wait for every store before it to reach the cache.
    const char* const text = layout.text().data();
    if (text != last_text_) {
      last_program_ = &layout.program();
      last_text_ = text;
    }
    const layout::Program* const prog = last_program_;
    const std::uint64_t sizes = layout.text().size() | static_cast<std::uint64_t>(n) << 32;
    batch_.room(sizeof(Head) + kItemSlot * n);
    char* p = batch_.take(sizeof(Head));
    std::memcpy(p + offsetof(Head, program), &prog, sizeof prog);
    std::memcpy(p + offsetof(Head, text), &text, sizeof text);
    std::memcpy(p + offsetof(Head, size), &sizes, sizeof sizes);
  }
  void end_record() {
    if (++batch_.records >= kBatchRecords) hand_over();
  }
  // An item's slot at p, moved on past it (begin_record made room for every item's slot), as
  // append_records (common/fmt.h) reads it.
  static void put_slot(char*& p, FItem::Kind kind, const void* value) {
    p[0] = static_cast<char>(kind);
    std::memcpy(p + 1, value, 8);
    p += kItemSlot;
  }
  template <class T>
  static void put_number(char*& p, T v) {
    if constexpr (std::is_floating_point_v<T>) {
      const double d = v;
      put_slot(p, FItem::Real, &d);
    } else {
      const long long i = v;
      put_slot(p, FItem::Integer, &i);
    }
  }
  void put(int v) { put(static_cast<long long>(v)); }
  void put(long v) { put(static_cast<long long>(v)); }
  void put(long long v) {
    char* p = batch_.take(kItemSlot);
    put_number(p, v);
  }
  void put(double v) {
    char* p = batch_.take(kItemSlot);
    put_number(p, v);
  }
  void put(std::string_view v);
  void put(const char* v) { put(std::string_view(v)); }
  void put(const std::string& v) { put(std::string_view(v)); }
  void put(const FItem& v);
  bool add_bytes(const char* s, std::size_t n);
  void hand_over();
  bool drain();  // everything handed over is in the file (and flushed); false if a write failed
  void writer(std::FILE* file, bool first);
  static void lay_out(const Batch& b, RecordText& text);

  StreamBytes stream_{*this};
  std::FILE* file_ = nullptr;
  Batch batch_;             // being filled by the run
  RecordText text_;         // its records, where there are no writers
  // The literal layout written last, known by where its text lies, and its parse.
  const char* last_text_ = nullptr;
  const layout::Program* last_program_ = nullptr;

  // What the run and the writers share, on cache lines of its own: the run fills its batch
  // without waiting for lines a writer holds.
  std::vector<std::thread> threads_;
  alignas(64) std::mutex mutex_;
  std::condition_variable work_, done_, turn_;
  std::deque<Batch> queue_;     // handed over, oldest first
  std::deque<Batch> spare_;     // written batches, for reuse, oldest first
  std::uint64_t taken_ = 0;     // batches taken by the writers, in the order handed over
  std::uint64_t written_ = 0;   // batches written: the next one to write is number written_
  int busy_ = 0;                // writers holding a batch
  bool stop_ = false;
  bool failed_ = false;         // a write failed
  alignas(64) char end_[1] = {};  // keeps what follows (the stream state) off those lines
};

// The writers of common/fmt.h, for a RecordFile: the records are laid out on its thread.
template <class... A>
void write_record(RecordFile& out, LayoutFor<A...> layout, const A&... a) {
  out.record(layout, a...);
}
inline void write_records(RecordFile& out, Layout layout, const FItem* items, std::size_t n) {
  out.records(layout, items, n);
}
inline void write_records(RecordFile& out, Layout layout, const std::vector<FItem>& items) {
  out.records(layout, items.data(), items.size());
}

}  // namespace suite
