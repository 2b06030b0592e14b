#pragma once
// List-directed input with the whole of its item syntax, as a Fortran READ(unit,*) takes it.
//
// Values are separated by a comma, by blanks or by a record end; a comma with blanks (or a
// record end) around it is one separator. On top of the plain list (ListReader):
//   r*c   the value c, r times (r an unsigned integer of at least 1): 2*10 is 10, 10;
//   r*    r null values;
//   null  nothing between two commas (10,,30), or a comma first in the read (,10);
//   /     ends the read: every item still to come is null.
// A null value leaves its item as it was; what the caller keeps there is its own business.
// A record end after a comma is no null value (10, at the end of a record, then 30, is 10, 30).
#include <istream>
#include <string>

namespace suite {

class ListDirected {
 public:
  enum Status { value, null, end, bad };
  explicit ListDirected(std::istream& in) : in_(in) {}
  // The next item: value (v set), null (v untouched), end (no items left in the file), bad
  // (an item that is not a number, or a repeat count that is not a whole number >= 1).
  Status next(double& v);
  int line_number() const { return line_no_; }  // record of the last item read
  const std::string& last_token() const { return tok_; }

 private:
  std::istream& in_;
  std::string line_;
  std::size_t pos_ = 0;
  int line_no_ = 0;
  bool after_value_ = false;  // a value was read and its separator is still to come
  bool slash_ = false;        // a slash ended the read
  long long repeat_ = 0;      // items the last r*c still gives
  bool repeat_null_ = false;  // they are nulls (r*)
  double repeat_value_ = 0;
  std::string tok_;
};

}  // namespace suite
