#include "common/fieldin.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>

#include "common/io.h"
#include "common/layout.h"

namespace suite {

namespace {

// Characters of a field, held on the stack unless the field is long.
class Chars {
 public:
  explicit Chars(std::size_t n) : p_(n <= sizeof small_ ? small_ : (big_.resize(n), big_.data())) {}
  char* data() { return p_; }

 private:
  char small_[256];
  std::vector<char> big_;
  char* p_;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field without its blanks (and tabs) into out; returns the count.
std::size_t without_blanks(std::string_view field, char* out) {
  std::size_t n = 0;
  for (char c : field)
    if (c != ' ' && c != '\t') out[n++] = c;
  return n;
}

// A field as the number parsers read it: its n characters without blanks (and tabs) at s, the
// digits starting at k, after the sign if there is one (neg for a minus).
class Unblanked {
 public:
  explicit Unblanked(std::string_view field)
      : buf_(field.size()), s(buf_.data()), n(without_blanks(field, buf_.data())) {
    if (n > 0 && (s[0] == '+' || s[0] == '-')) {
      neg = s[0] == '-';
      k = 1;
    }
  }
  Unblanked(const Unblanked&) = delete;
  Unblanked& operator=(const Unblanked&) = delete;

 private:
  Chars buf_;

 public:
  const char* const s;
  const std::size_t n;
  std::size_t k = 0;
  bool neg = false;
};

}  // namespace

bool parse_int_field(std::string_view field, long long& v) {
  const Unblanked f(field);
  v = 0;
  if (f.n == 0) return true;
  if (f.k == f.n) return false;  // a lone sign is not an integer
  if (f.n - f.k > 18) return false;
  long long x = 0;
  for (std::size_t k = f.k; k < f.n; ++k) {
    if (!is_digit(f.s[k])) return false;
    x = 10 * x + (f.s[k] - '0');
  }
  v = f.neg ? -x : x;
  return true;
}

namespace {
// The common field of the tables, read without building a text: blanks only in front, then
// [sign] digits [. digits] [exponent of at most three digits], at most 15 digits (their integer
// is below 2^53) and a power of ten within 10^22 (an exact double). The integer and the power of
// ten are then exact, and their product or quotient is the value correctly rounded, as the
// general reading gives it. False where the field is not of that form.
bool plain_real_field(std::string_view field, int d, double& v) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const std::size_t n = field.size();
  std::size_t k = field.find_first_not_of(' ');
  if (k == std::string_view::npos) return false;
  const bool neg = field[k] == '-';
  if (neg || field[k] == '+') ++k;
  std::uint64_t m = 0;
  int digits = 0, decimals = -1;  // -1: no point
  for (; k < n && (is_digit(field[k]) || (field[k] == '.' && decimals < 0)); ++k) {
    if (field[k] == '.') {
      decimals = 0;
      continue;
    }
    m = 10 * m + static_cast<std::uint64_t>(field[k] - '0');
    ++digits;
    if (decimals >= 0) ++decimals;
  }
  if (decimals < 0) decimals = d > 0 ? d : 0;  // the implied decimals
  int exponent = 0;
  if (k < n) {  // the exponent: a letter and a sign, either or both, then digits
    const char c = static_cast<char>(field[k] & ~0x20);  // upper case of a letter
    if (c == 'E' || c == 'D' || c == 'Q') ++k;
    else if (field[k] != '+' && field[k] != '-') return false;
    const bool eneg = k < n && field[k] == '-';
    if (k < n && (field[k] == '+' || field[k] == '-')) ++k;
    if (k == n || n - k > 3) return false;
    for (; k < n; ++k) {
      if (!is_digit(field[k])) return false;
      exponent = 10 * exponent + (field[k] - '0');
    }
    if (eneg) exponent = -exponent;
  }
  const int p = exponent - decimals;
  if (digits == 0 || digits > 15 || p < -22 || p > 22) return false;
  const double x = p < 0 ? static_cast<double>(m) / kPow10[-p]
                         : static_cast<double>(m) * kPow10[p];
  v = neg ? -x : x;
  return true;
}
}  // namespace

// A real input field: [sign] digits [. digits] [exponent], exponent = (E|D|Q)[sign]digits or
// sign digits. Without a decimal point the last d digits of the mantissa are decimals.
// The number is converted from the text "int.frac" "e" exponent, correctly rounded.
bool parse_real_field(std::string_view field, int d, double& v) {
  if (plain_real_field(field, d, v)) return true;
  const Unblanked f(field);
  const char* const s = f.s;
  const std::size_t n = f.n;
  v = 0;
  if (n == 0) return true;
  std::size_t k = f.k;
  const bool neg = f.neg;
  const std::size_t int0 = k;
  while (k < n && is_digit(s[k])) ++k;
  const std::size_t int1 = k;
  bool point = false;
  std::size_t frac0 = k, frac1 = k;
  if (k < n && s[k] == '.') {
    point = true;
    frac0 = ++k;
    while (k < n && is_digit(s[k])) ++k;
    frac1 = k;
  }
  if (int1 == int0 && frac1 == frac0) {
    // A lone sign or a lone point reads as 0; anything else is not a number.
    return k == n;
  }
  long exponent = 0;
  if (k < n) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[k])));
    if (c == 'E' || c == 'D' || c == 'Q') ++k;
    else if (c != '+' && c != '-') return false;
    bool eneg = false;
    if (k < n && (s[k] == '+' || s[k] == '-')) {
      eneg = s[k] == '-';
      ++k;
    }
    if (k == n || n - k > 6) return false;  // an exponent needs its digits ("1.5E" is no number)
    for (; k < n; ++k) {
      if (!is_digit(s[k])) return false;
      exponent = 10 * exponent + (s[k] - '0');
    }
    if (eneg) exponent = -exponent;
  }

  // The decimal text: integer digits (at least one), point, decimals, exponent.
  const std::size_t nint = int1 - int0;
  const std::size_t dd = d > 0 ? static_cast<std::size_t>(d) : 0;
  Chars tbuf(n + dd + 16);
  char* t = tbuf.data();
  std::size_t m = 0;
  if (point) {
    if (nint == 0) t[m++] = '0';
    for (std::size_t i = int0; i < int1; ++i) t[m++] = s[i];
    t[m++] = '.';
    for (std::size_t i = frac0; i < frac1; ++i) t[m++] = s[i];
  } else if (dd > 0) {
    // implied decimal point: d digits from the right (zeros in front when there are fewer)
    if (nint <= dd) {
      t[m++] = '0';
      t[m++] = '.';
      for (std::size_t i = nint; i < dd; ++i) t[m++] = '0';
      for (std::size_t i = int0; i < int1; ++i) t[m++] = s[i];
    } else {
      for (std::size_t i = int0; i < int1 - dd; ++i) t[m++] = s[i];
      t[m++] = '.';
      for (std::size_t i = int1 - dd; i < int1; ++i) t[m++] = s[i];
    }
  } else {
    for (std::size_t i = int0; i < int1; ++i) t[m++] = s[i];
  }
  t[m++] = 'e';
  m = static_cast<std::size_t>(std::to_chars(t + m, t + m + 8, exponent).ptr - t);
  double x = 0;
  const auto r = std::from_chars(t, t + m, x);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: what strtod gives (infinity, or the underflowed value).
    t[m] = '\0';
    x = std::strtod(t, nullptr);
  }
  v = neg ? -x : x;
  return std::isfinite(v);
}

namespace {

using layout::Node;

// True where a blank (or tab) stands between two other characters of field.
bool blank_inside(std::string_view field) {
  const std::size_t a = field.find_first_not_of(" \t");
  if (a == std::string_view::npos) return false;
  const std::size_t b = field.find_last_not_of(" \t");
  return field.substr(a, b - a + 1).find_first_of(" \t") != std::string_view::npos;
}

struct Reader {
  Reader(std::string_view ln, std::string_view l, const std::vector<InItem>& it, Blanks b)
      : line(ln), layout(l), items(it), blanks(b) {}
  std::string_view line;
  std::string_view layout;
  const std::vector<InItem>& items;
  Blanks blanks;
  std::size_t next = 0;
  std::size_t pos = 0;
  bool done = false;
  std::string why;

  std::string_view take(int w) {
    std::string_view f;
    if (pos < line.size()) f = line.substr(pos, static_cast<std::size_t>(w));
    pos += static_cast<std::size_t>(w);
    return f;  // a short record reads as if padded with blanks
  }
  bool field(const Node& n) {
    const InItem& it = items[next++];
    const std::size_t col = pos + 1;
    if (n.kind == Node::A) {
      if (it.kind != InItem::Text) layout::layout_fault(layout, "A field needs a text item");
      const int w = n.w < 0 ? static_cast<int>(line.size() > pos ? line.size() - pos : 0) : n.w;
      std::string s(take(w));
      s.resize(static_cast<std::size_t>(w), ' ');
      *static_cast<std::string*>(it.p) = s;
      return true;
    }
    std::string_view f = take(n.w);
    if (blanks == Blanks::not_inside && blank_inside(f)) {
      why = "columns " + std::to_string(col) + "-" + std::to_string(col + static_cast<std::size_t>(n.w) - 1) +
            " hold a blank inside a number: '" + std::string(f) + "'";
      return false;
    }
    if (n.kind == Node::I) {
      if (it.kind != InItem::Integer) layout::layout_fault(layout, "I field needs an integer item");
      long long v = 0;
      if (!parse_int_field(f, v) || v > INT_MAX || v < INT_MIN) {
        why = "columns " + std::to_string(col) + "-" + std::to_string(col + static_cast<std::size_t>(n.w) - 1) +
              " are not an integer: '" + std::string(f) + "'";
        return false;
      }
      *static_cast<int*>(it.p) = static_cast<int>(v);
      return true;
    }
    double v = 0;
    if (!parse_real_field(f, n.d, v)) {
      why = "columns " + std::to_string(col) + "-" + std::to_string(col + static_cast<std::size_t>(n.w) - 1) +
            " are not a number: '" + std::string(f) + "'";
      return false;
    }
    if (it.kind == InItem::Real) *static_cast<double*>(it.p) = v;
    else if (it.kind == InItem::Integer) *static_cast<int*>(it.p) = static_cast<int>(v);
    else layout::layout_fault(layout, "numeric field needs a numeric item");
    return true;
  }
  bool run(const std::vector<Node>& nodes) {
    for (const Node& n : nodes) {
      if (done) return true;
      switch (n.kind) {
        case Node::Skip: pos += static_cast<std::size_t>(n.w); break;
        case Node::Lit: pos += n.text.size(); break;
        case Node::Scale: break;
        case Node::Colon:
          if (next >= items.size()) done = true;
          break;
        case Node::Slash: layout::layout_fault(layout, "input layouts read one record");
        case Node::Group:
          for (int r = 0; r < n.rep && !done; ++r)
            if (!run(n.kids)) return false;
          break;
        default:
          for (int r = 0; r < n.rep; ++r) {
            if (next >= items.size()) {
              done = true;
              return true;
            }
            if (!field(n)) return false;
          }
      }
    }
    return true;
  }
};

}  // namespace

bool read_items(std::string_view line, Layout checked, const std::vector<InItem>& items,
                std::string* why, Blanks blanks) {
  const std::string_view layout = checked.text();
  const std::vector<Node>& nodes = layout::parse_layout(layout).nodes;
  Reader r{line, layout, items, blanks};
  const bool ok = r.run(nodes);
  if (ok && r.next < items.size()) layout::layout_fault(layout, "more items than fields");
  if (!ok && why) *why = r.why;
  return ok;
}

bool ListReader::next_token() {
  for (;;) {
    if (!have_line_) {
      if (!read_record(in_, line_)) return false;
      ++line_no_;
      pos_ = 0;
      have_line_ = true;
    }
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == ',' || line_[pos_] == '\t'))
      ++pos_;
    if (pos_ >= line_.size()) {
      have_line_ = false;
      continue;
    }
    std::size_t stop = pos_;
    while (stop < line_.size() && line_[stop] != ' ' && line_[stop] != ',' && line_[stop] != '\t')
      ++stop;
    tok_ = line_.substr(pos_, stop - pos_);
    pos_ = stop;
    return true;
  }
}

ListReader::Status ListReader::next(double& v) {
  if (!next_token()) return end;
  double x = 0;
  if (!parse_real_field(tok_, 0, x)) return bad;
  v = x;
  return ok;
}

ListReader::Status ListReader::next(int& v) {
  if (!next_token()) return end;
  long long x = 0;
  std::string t = tok_;
  if (t.empty() || t == "+" || t == "-" || !parse_int_field(t, x) || x > INT_MAX || x < INT_MIN)
    return bad;
  v = static_cast<int>(x);
  return ok;
}

}  // namespace suite
