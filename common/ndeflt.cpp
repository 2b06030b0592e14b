// One typed answer turned into at most two numbers.
//
// The answer is seen through a 12-character window (longer lines are cut, shorter ones padded
// with blanks). The first comma splits it into two fields; blanks never separate numbers. A
// field with a decimal point is a real (F12.0, blanks ignored); any other field is an integer,
// read from its first nine characters and cut at its first embedded blank. A number typed
// without a point gives both forms, one typed with a point only the real form.
#include "common/ndeflt.h"

#include <cmath>
#include <iostream>
#include <string>
#include <string_view>

#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"

namespace suite {

namespace {

constexpr std::size_t kWidth = 12;  // answer window
constexpr std::size_t kIntWidth = 9;  // characters an integer field is read from

struct Slot {
  double val = 0;
  int ival = 0;
};

// One field of the answer into its slot; false when the field is not a number.
bool read_field(std::string_view field, Slot& slot) {
  // A tab is no blank here: taken as one, "3<TAB>5" would read as 35.
  if (field.find('\t') != std::string_view::npos) return false;
  if (field.find('.') != std::string_view::npos) {
    double v = 0;
    if (!parse_real_field(field, 0, v)) return false;
    if (!std::isfinite(v)) return false;  // 1.E999 and the like: not a usable number
    slot.val = v;
    return true;
  }
  std::string_view head = field.substr(0, kIntWidth);
  long long v = 0;
  if (!parse_int_field(head, v)) return false;
  // The integer proper ends at the first blank after the field's first character; what follows
  // an embedded blank is dropped ("3 5" gives 3). A part that is a sign alone ("- 5") is not a
  // number, and the answer is refused rather than taken as 0.
  std::size_t cut = head.size();
  for (std::size_t p = 1; p < head.size(); ++p) {
    if (head[p] == ' ') {
      cut = p;
      break;
    }
  }
  if (!parse_int_field(head.substr(0, cut), v)) return false;
  slot.ival = static_cast<int>(v);  // at most nine digits: always within i32
  return true;
}

// The whole answer; false when any field is not a number (the answer is then refused whole).
bool read_answer(std::string& line, Slot& s1, Slot& s2) {
  std::size_t c = line.find(',');
  if (c == std::string::npos) return read_field(line, s1);
  line[c] = ' ';
  std::string_view all(line);
  std::string_view field2 = all.substr(c + 1);
  // A second comma is no separator, and three numbers typed for two are a typing error:
  // the answer is refused rather than silently cut.
  if (field2.find(',') != std::string_view::npos) return false;
  if (c > 0 && !read_field(all.substr(0, c + 1), s1)) return false;
  return read_field(field2, s2);
}

}  // namespace

void ndeflt(double& val1, int& ival1, int& iblank, double& val2, int& ival2) {
  for (;;) {
    iblank = 0;
    Slot s1, s2;
    std::string line = keyboard_line();
    line.resize(kWidth, ' ');
    if (line.find_first_not_of(' ') == std::string::npos) {
      iblank = 1;
      val1 = 0;
      ival1 = 0;
      val2 = 0;
      ival2 = 0;
      return;
    }
    if (read_answer(line, s1, s2)) {
      for (Slot* s : {&s1, &s2})
        if (s->val == 0 && s->ival != 0) s->val = s->ival;
      val1 = s1.val;
      ival1 = s1.ival;
      val2 = s2.val;
      ival2 = s2.ival;
      return;
    }
    write_list(std::cout, " Input ERROR, repeat input! ");
  }
}

}  // namespace suite
