#pragma once
// Reading numbers and texts from data-file records and typed answers.
//
// Fixed columns: read_fields(line, "(I5,3X,A36)", id, text) reads one record with a Fortran input
// layout: Iw, Fw.d, Ew.d, Dw.d (all with blanks ignored; an all-blank field is 0; a real field
// without a decimal point takes its last d digits as decimals; exponents E, D or a bare sign),
// Aw, nX, repeat counts and groups. A short record reads as if padded with blanks; columns
// past the layout are not read. False, with the reason in *why, when a field is not a number.
// Tables that are written column by column ask for Blanks::not_inside: a numeric field with a
// blank between two of its characters (" 0.0 684", a digit lost or a column shifted) is then
// no number instead of the number its characters make without the blank.
//
// List-directed: ListReader takes numbers separated by blanks, commas or line ends, over as
// many records as needed.
#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "common/layout.h"

namespace suite {

struct InItem {
  enum Kind { Integer, Real, Text } kind;
  void* p;
  InItem(int& v) : kind(Integer), p(&v) {}
  InItem(double& v) : kind(Real), p(&v) {}
  InItem(std::string& v) : kind(Text), p(&v) {}
};

// How blanks inside a numeric field are read: ignored (the Fortran rule), or refused.
enum class Blanks { ignored, not_inside };

// Reads line with layout into the variables items refer to, in order; false (the reason in
// *why) when a field is not a number of its kind.
bool read_items(std::string_view line, Layout layout, const std::vector<InItem>& items,
                std::string* why = nullptr, Blanks blanks = Blanks::ignored);

// read_items with the variables a... (int, double or std::string) written in field order.
template <class... A>
bool read_fields(std::string_view line, Layout layout, A&... a) {
  return read_items(line, layout, std::vector<InItem>{InItem(a)...});
}

// One field on its own (blanks ignored, all-blank = 0; d implied decimals) into v; false when
// it is not a number of that kind.
bool parse_int_field(std::string_view field, long long& v);
bool parse_real_field(std::string_view field, int d, double& v);

class ListReader {
 public:
  enum Status { ok, end, bad };
  ListReader(std::istream& in, std::string file) : in_(in), file_(std::move(file)) {}
  // The next number into v (written only when ok); end when the file has no more numbers.
  Status next(double& v);
  Status next(int& v);
  int line_number() const { return line_no_; }  // record of the last item read
  const std::string& last_token() const { return tok_; }
  const std::string& file() const { return file_; }

 private:
  bool next_token();
  std::istream& in_;
  std::string file_;
  std::string line_;
  std::size_t pos_ = 0;
  int line_no_ = 0;
  bool have_line_ = false;
  std::string tok_;
};

}  // namespace suite
