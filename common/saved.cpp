/*
 * Holds the one instance of the kept values and output streams, and resets records by assigning
 * fresh default-constructed objects.
 */
#include "common/saved.h"

#include "common/caches.h"
#include "common/records.h"  // reset_state

Saved saved;
std::ofstream listing;
std::ofstream scratch;

namespace {
void close_stream(std::ofstream& f) {
  if (f.is_open()) f.close();
  // Closing keeps error flags from a failed open or write, so they are cleared separately.
  f.clear();
}
}  // namespace

void reset_state() {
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
  caches = Caches{};
  close_stream(listing);
  close_stream(scratch);
}
