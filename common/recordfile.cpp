#include "common/recordfile.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <utility>

namespace suite {

namespace {
// Batches waiting at most (of kBatchRecords records): the writers never lag the run by more than
// a few energies, and what waits stays small. Written batches are set aside, kSpareDepth of
// them, before one is filled again.
constexpr std::size_t kMaxWaiting = 8;
constexpr std::size_t kSpareDepth = 8;

// The processors the run may use: its affinity, else the machine's count (0: not known).
int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    return static_cast<int>(std::thread::hardware_concurrency());
  return CPU_COUNT(&set);
}

// The records laid out, written to file; false where the write failed.
bool write_text(std::FILE* file, const RecordText& text) {
  const std::string_view t = text.view();
  return std::fwrite(t.data(), 1, t.size(), file) == t.size();
}

template <class T>
T read_at(const char*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}
}  // namespace

RecordFile::RecordFile() : std::ostream(nullptr) { rdbuf(&stream_); }

RecordFile::~RecordFile() { close(); }

void RecordFile::open(const std::string& name, int writers) {
  close();
  file_ = std::fopen(name.c_str(), "w");
  if (file_ == nullptr) {
    setstate(std::ios::failbit);
    return;
  }
  stop_ = false;
  failed_ = false;
  taken_ = written_ = 0;
  busy_ = 0;
  // A second writer where the run has processors to spare for it; none where it has only its
  // own processor.
  if (writers == 0) {
    const int cpus = usable_processors();
    writers = cpus >= 4 ? 2 : cpus == 1 ? 0 : 1;
  }
  for (int i = 0; i < writers; ++i) {
    try {
      threads_.emplace_back([this, f = file_, first = i == 0] { writer(f, first); });
    } catch (const std::system_error&) {
      break;  // out of threads: the run goes on with the writers it has, or none
    }
  }
}

void RecordFile::close() {
  if (file_ == nullptr) return;
  hand_over();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  queue_.clear();
  spare_.clear();
  if (failed_ || !closed) setstate(std::ios::failbit);
}

void RecordFile::not_open() { setstate(std::ios::badbit); }

void RecordFile::Batch::reserve(std::size_t n) {
  const std::size_t c = std::max({n, 2 * capacity, std::size_t{1} << 16});
  auto d = std::make_unique_for_overwrite<char[]>(c);
  if (size > 0) std::memcpy(d.get(), data.get(), size);
  data = std::move(d);
  capacity = c;
}

void RecordFile::lay_out_here(Layout layout, const FItem* items, std::size_t n) {
  // A layout made at run time may not outlive this call, nor is its parse safe off this
  // thread: it is laid out here and kept as stream bytes.
  std::string text;
  append_records(text, layout, items, n);
  add_bytes(text.data(), text.size());
}

void RecordFile::records(Layout layout, const FItem* items, std::size_t n) {
  if (!is_open()) return not_open();
  if (!layout.literal()) return lay_out_here(layout, items, n);
  begin_record(layout, n);
  for (std::size_t k = 0; k < n; ++k) put(items[k]);
  end_record();
}

void RecordFile::put(std::string_view v) {
  const long long n = static_cast<long long>(v.size());
  char* p = batch_.take(kItemSlot);
  put_slot(p, FItem::Text, &n);
  std::memcpy(batch_.grow(v.size()), v.data(), v.size());
}

void RecordFile::put(const FItem& v) {
  switch (v.kind) {
    case FItem::Integer: return put(v.i);
    case FItem::Real: return put(v.d);
    case FItem::Text: return put(std::string_view(v.s));
  }
}

bool RecordFile::add_bytes(const char* s, std::size_t n) {
  if (!is_open()) return false;  // the stream sets badbit
  const Head h{nullptr, nullptr, 0, static_cast<std::uint32_t>(n)};
  std::memcpy(batch_.grow(sizeof h), &h, sizeof h);
  std::memcpy(batch_.grow(n), s, n);
  end_record();
  return true;
}

void RecordFile::hand_over() {
  if (batch_.size == 0) return;
  if (threads_.empty()) {
    // No writers: the batch is laid out and written here, and filled again.
    text_.clear();
    lay_out(batch_, text_);
    if (!write_text(file_, text_)) failed_ = true;
  } else {
    Batch next;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [this] { return queue_.size() < kMaxWaiting; });
      queue_.push_back(std::move(batch_));
      // A batch is filled again only after several others have been written: by then its lines
      // have left the writers' caches, and filling it does not wait for a writer's core.
      if (spare_.size() > kSpareDepth) {
        next = std::move(spare_.front());
        spare_.pop_front();
      }
    }
    work_.notify_one();
    batch_ = std::move(next);
  }
  batch_.size = 0;
  batch_.records = 0;
}

bool RecordFile::drain() {
  if (!is_open()) return true;
  hand_over();
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
  if (std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

void RecordFile::lay_out(const Batch& b, RecordText& text) {
  const char* p = b.data.get();
  const char* const end = p + b.size;
  while (p < end) {
    const Head h = read_at<Head>(p);
    if (h.program == nullptr) {
      text.append(p, h.count);
      p += h.count;
      continue;
    }
    p = append_records(text, std::string_view(h.text, h.size), *h.program, p, h.count);
  }
}

void RecordFile::writer(std::FILE* file, bool first) {
  pthread_setname_np(pthread_self(), first ? "record writer" : "record writer 2");
  RecordText text;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopped, and everything written
    Batch b = std::move(queue_.front());
    queue_.pop_front();
    const std::uint64_t number = taken_++;
    ++busy_;
    lock.unlock();
    done_.notify_all();  // room in the queue

    text.clear();
    lay_out(b, text);

    // Written in the order handed over: after the batch before it.
    lock.lock();
    turn_.wait(lock, [&] { return written_ == number; });
    lock.unlock();
    const bool ok = write_text(file, text);

    lock.lock();
    if (!ok) failed_ = true;
    ++written_;
    --busy_;
    spare_.push_back(std::move(b));
    turn_.notify_all();
    done_.notify_all();
  }
}

RecordFile::StreamBytes::int_type RecordFile::StreamBytes::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return file_.add_bytes(&ch, 1) ? c : traits_type::eof();
}

std::streamsize RecordFile::StreamBytes::xsputn(const char* s, std::streamsize n) {
  return file_.add_bytes(s, static_cast<std::size_t>(n)) ? n : 0;
}

int RecordFile::StreamBytes::sync() { return file_.drain() ? 0 : -1; }

}  // namespace suite
