#include "common/listdir.h"

#include <cctype>
#include <climits>

#include "common/fieldin.h"
#include "common/io.h"

namespace suite {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool ends_item(char c) { return blank(c) || c == ',' || c == '/'; }

// A value of a list item: a real number with at least one digit (a lone sign or point is none).
bool list_value(const std::string& s, double& v) {
  bool digit = false;
  for (char c : s) digit = digit || std::isdigit(static_cast<unsigned char>(c));
  return digit && parse_real_field(s, 0, v);
}

}  // namespace

ListDirected::Status ListDirected::next(double& v) {
  if (repeat_ > 0) {
    --repeat_;
    if (repeat_null_) return null;
    v = repeat_value_;
    return value;
  }
  if (slash_) return null;
  for (;;) {
    // Blanks, and record ends, which count as blanks, up to the next character.
    for (;;) {
      while (pos_ < line_.size() && blank(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) break;
      if (!read_record(in_, line_)) return end;
      ++line_no_;
      pos_ = 0;
    }
    const char c = line_[pos_];
    if (c == ',') {
      ++pos_;
      if (after_value_) {  // the separator of the value before it
        after_value_ = false;
        continue;
      }
      tok_.assign(1, ',');  // (not from a literal: gcc 12 -O3 warns falsely, -Wrestrict)
      return null;  // nothing since the last separator
    }
    if (c == '/') {
      tok_.assign(1, '/');
      slash_ = true;
      return null;
    }
    std::size_t stop = pos_;
    while (stop < line_.size() && !ends_item(line_[stop])) ++stop;
    tok_ = line_.substr(pos_, stop - pos_);
    pos_ = stop;
    after_value_ = true;
    const std::size_t star = tok_.find('*');
    if (star == std::string::npos) return list_value(tok_, v) ? value : bad;
    // r*c or r*: the count is digits only, no sign, no blank.
    const std::string count = tok_.substr(0, star), rest = tok_.substr(star + 1);
    long long r = 0;
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos ||
        !parse_int_field(count, r) || r < 1)
      return bad;
    repeat_null_ = rest.empty();
    if (!repeat_null_ && !list_value(rest, repeat_value_)) return bad;
    repeat_ = r - 1;
    if (repeat_null_) return null;
    v = repeat_value_;
    return value;
  }
}

}  // namespace suite
