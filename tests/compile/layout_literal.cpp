// Compiled, never linked, by the layout_literal tests (layout_literal.cmake). With MISTYPED
// defined each call below carries one mistake in its layout literal or in the kinds of its
// items, and the file must not build, each call failing with the parser's reason; without it the same calls are well formed
// and the file builds, so the failure comes from the layouts and from nothing else.
#include <iostream>
#include <string>

#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/readback.h"

using namespace suite;

#ifdef MISTYPED
#define GOOD_OR_BAD(good, bad) bad
#else
#define GOOD_OR_BAD(good, bad) good
#endif

void write_and_read(double e, int id, std::string& reaction, std::vector<BackField>& fields) {
  // field without decimals
  write_record(std::cout, GOOD_OR_BAD("(' INCIDENT LAB ENERGY',F12.6)", "(' INCIDENT LAB ENERGY',F12)"), e);
  // unknown edit descriptor
  write_record(std::cout, GOOD_OR_BAD("(I5,3X,F9.3)", "(I5,3Y,F9.3)"), id, e);
  // unbalanced parentheses
  const std::string s = fstr(GOOD_OR_BAD("(2(I5,2X))", "(2(I5,2X)"), id, id);
  // unterminated text
  write_record(std::cout, GOOD_OR_BAD("(' Enter ID: ')", "(' Enter ID: )"));
  // must be enclosed in parentheses
  read_fields(s, GOOD_OR_BAD("(I5,3X,A36)", "(I5,3X,A36"), id, reaction);
  // field without a width
  read_back(s, GOOD_OR_BAD("(1P,E12.5)", "(1P,E.5)"), fields);
  // a well-formed layout whose I field would get a real item
  write_record(std::cout, GOOD_OR_BAD("(' ENERGY',F9.3)", "(' ENERGY',I9)"), e);
  // a text item for a numeric field, after format reversion
  write_record(std::cout, GOOD_OR_BAD("(' ID',I5)", "(' ID',F5.1)"), id, GOOD_OR_BAD(id, "text"));
}
