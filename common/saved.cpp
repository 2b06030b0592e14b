/*
 * Defines the saved values and run files, and resets them with the records.
 */
#include "common/saved.h"

#include "common/records.h"  // reset_state

Saved saved;
suite::RecordFile listing;
std::ofstream scratch;

namespace {
template <class File>
void close_stream(File& f) {
  if (f.is_open()) f.close();
  // close() keeps std::ofstream error bits, so an earlier failed write would outlast the reset.
  f.clear();
}
}  // namespace

void reset_state() {
  // A new record needs its own line here, or its values outlive the reset.
  blank = Blank{};
  allgdt = Allgdt{};
  ausg = Ausg{};
  char_ = Char{};
  int_ = Int{};
  loss = Loss{};
  masse = Masse{};
  old = Old{};
  outp = Outp{};
  outp2 = Outp2{};
  resn = Resn{};
  saved = Saved{};
  close_stream(listing);
  close_stream(scratch);
}
