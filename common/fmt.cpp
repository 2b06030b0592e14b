#include "common/fmt.h"
#include "common/layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace suite {

// Records being laid out: a buffer that keeps its room from one call to the next, so that a
// field is stored in place through a pointer.
class RecordText {
 public:
  // Writable bytes beyond those asked for by room(): a short field is cleared with one copy of
  // a fixed size.
  static constexpr std::size_t kSlack = 32;

  std::string_view view() const { return {buf_.data(), n_}; }
  void clear() { n_ = 0; }
  // The next n bytes of the text, for the caller to write; kSlack more may be scribbled on.
  char* room(std::size_t n) {
    if (buf_.size() - n_ < n + kSlack) grow(n);
    char* p = buf_.data() + n_;
    n_ += n;
    return p;
  }
  void append(const char* p, std::size_t n) { std::memcpy(room(n), p, n); }
  void append(std::string_view v) { append(v.data(), v.size()); }
  void append(std::size_t n, char c) { std::memset(room(n), c, n); }
  void push_back(char c) { *room(1) = c; }

 private:
  void grow(std::size_t n);
  std::string buf_;    // its size is the room; the text is its first n_ bytes
  std::size_t n_ = 0;
};

namespace {

using layout::layout_fault;

// Every field is built in a buffer of this size; a text longer than any field width (a fixed
// point number near 1e308) is cut there and fills its field with asterisks all the same.
constexpr int kFieldBuf = 400;

// Blanks for clearing a field of up to 24 columns with one copy of a fixed size.
constexpr std::array<char, 24> kBlanks = [] {
  std::array<char, 24> b{};
  b.fill(' ');
  return b;
}();
static_assert(kBlanks.size() <= RecordText::kSlack);

// A field of w blanks, to be written from its right end; returns its start.
char* blank_field(RecordText& out, int w) {
  const auto n = static_cast<std::size_t>(w);
  char* f = out.room(n);
  if (n <= kBlanks.size())
    std::memcpy(f, kBlanks.data(), kBlanks.size());
  else
    std::memset(f, ' ', n);
  return f;
}

void put_stars(RecordText& out, int w) {
  if (w > 0) out.append(static_cast<std::size_t>(w), '*');
}

// The text right-justified in w columns, or w asterisks when it does not fit.
void put_right(RecordText& out, const char* s, std::size_t n, int w) {
  if (static_cast<int>(n) > w) return put_stars(out, w);
  char* f = blank_field(out, w);
  std::memcpy(f + (static_cast<std::size_t>(w) - n), s, n);
}
void put_right(RecordText& out, std::string_view s, int w) {
  put_right(out, s.data(), s.size(), w);
}

// Infinity and NaN as gfortran writes them.
void put_non_finite(RecordText& out, double x, int w) {
  if (std::isnan(x)) return w < 3 ? put_stars(out, w) : put_right(out, "NaN", w);
  const bool neg = std::signbit(x);
  if (w < 3 || (neg && w < 4)) return put_stars(out, w);
  if (w >= 8 + (neg ? 1 : 0)) return put_right(out, neg ? "-Infinity" : "Infinity", w);
  put_right(out, neg ? "-Inf" : "Inf", w);
}

// d significant digits of |x| (1 <= d <= 120), correctly rounded (ties to even, as printf's %e);
// writes the digits to digits[0..d) and returns the decimal exponent of the first one
// (x = 0.d1d2... * 10^(e10+1)).
int sig_digits(double ax, int d, char* digits) {
  char buf[160];
  const auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, d - 1);
  int n = 0;
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  int e10 = 0;
  const char* q = p + 1;
  if (*q == '+') ++q;
  std::from_chars(q, r.ptr, e10);
  return e10;
}

void put_i(RecordText& out, long long v, int w, int m) {
  char buf[160];
  char* p = buf + 130;  // room before the digits for a minimum digit count up to 128
  char* end = p;
  if (!(v == 0 && m == 0)) {
    const unsigned long long a = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                       : static_cast<unsigned long long>(v);
    end = std::to_chars(p, buf + sizeof buf, a).ptr;
  }
  const int m_eff = m > 128 ? 128 : m;
  while (end - p < m_eff) *--p = '0';
  if (v < 0) *--p = '-';
  put_right(out, p, static_cast<std::size_t>(end - p), w);
}

__extension__ typedef unsigned __int128 u128;

// v > 0 (or 0) as m * 2^(e2 - 53) with m < 2^53 (frexp's fraction times 2^53), read from its bits.
unsigned long long mantissa(double v, int& e2) {
  const auto bits = std::bit_cast<unsigned long long>(v);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  unsigned long long m = bits & ((1ULL << 52) - 1);
  if (biased == 0) {  // zero or subnormal: normalise
    if (m == 0) {
      e2 = 0;
      return 0;
    }
    int e = -1021;
    while ((m & (1ULL << 52)) == 0) {
      m <<= 1;
      --e;
    }
    e2 = e;
    return m;
  }
  e2 = biased - 1022;
  return m | (1ULL << 52);
}

// The exact form of fixed_count below, for what its floating-point form cannot settle.
[[gnu::noinline]] unsigned long long fixed_count_exact(double v, int d) {
  static constexpr unsigned pow5[] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125};
  int e2 = 0;
  const unsigned long long m = mantissa(v, e2);
  // v = m * 2^(e2 - 53) exactly; v * 10^d = m * 5^d * 2^(e2 - 53 + d).
  const u128 num = static_cast<u128>(m) * pow5[d];
  const int sh = e2 - 53 + d;
  if (sh >= 0) return static_cast<unsigned long long>(num << sh);
  if (-sh > 100) return 0;  // num < 2^75: far below one half
  u128 whole = num >> -sh;
  const u128 rest = num - (whole << -sh);
  const u128 half = static_cast<u128>(1) << (-sh - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  return static_cast<unsigned long long>(whole);
}

// |v| * 10^d rounded to an integer as printf rounds it (the exact binary value, ties to even),
// for 0 <= d <= 9 and values below 1e18 / 10^d; false outside that range.
[[gnu::always_inline]] inline bool fixed_count(double v, int d, unsigned long long& q) {
  static constexpr double limit[] = {1e18, 1e17, 1e16, 1e15, 1e14, 1e13, 1e12, 1e11, 1e10, 1e9};
  static constexpr double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (d < 0 || d > 9 || !(v >= 0 && v < limit[d])) return false;
  // In floating point first: r = v 10^d rounded to a double (10^d is exact). Rounding is
  // monotonic and every k + 1/2 below 2^52 is a double, so r lies on the same side of each half
  // as the exact product, or on the half itself; only then is the exact product needed. Below
  // 2^52 the integer and fractional parts of r are exact.
  const double r = v * pow10[d];
  if (r < 0x1p52) {
    const auto whole = static_cast<long long>(r);  // (one instruction, where unsigned is not)
    const double frac = r - static_cast<double>(whole);
    if (frac != 0.5) {
      q = static_cast<unsigned long long>(whole) + (frac > 0.5 ? 1 : 0);
      return true;
    }
  }
  q = fixed_count_exact(v, d);
  return true;
}

// Two decimal digits of 0..99, for writing numbers two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The n lowest decimal digits of v (n >= 0, leading zeros kept), written backwards before p and
// removed from v; returns the new start.
template <class U>
[[gnu::always_inline]] inline char* put_digits_back(char* p, U& v, int n) {
  for (; n >= 2; n -= 2) {
    const auto r = static_cast<unsigned>(v % 100);
    v /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * r, 2);
  }
  if (n == 1) {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return p;
}

// The decimal digits of v (at least one), written backwards before p; returns the new start.
template <class U>
[[gnu::always_inline]] inline char* put_number_back(char* p, U v) {
  while (v >= 100) {
    const auto r = static_cast<unsigned>(v % 100);
    v /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * r, 2);
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * v, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return p;
}

// The digits of q / 10^d before p: d decimals, the point, and the digits before it (when
// there are any, else the zero when zero is set); returns the new start.
template <class U>
[[gnu::always_inline]] inline char* put_fixed_back(char* p, U q, int d, bool before, bool zero) {
  p = put_digits_back(p, q, d);
  *--p = '.';
  if (before) return put_number_back(p, q);
  if (zero) *--p = '0';
  return p;
}

// An F field of q / 10^d (q the value rounded to d decimals), negative when neg: laid out from
// the digit count, then written in place, right to left.
[[gnu::always_inline]] inline void put_fixed(RecordText& out, unsigned long long q, int d, bool neg,
                                             int w) {
  static constexpr auto pow10 = [] {
    std::array<unsigned long long, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = 10 * p[i - 1];
    return p;
  }();
  // The digits of q (at least one), from its bit width: log10(2) ~ 1233 / 4096 gives the
  // count or one less, which a comparison with that power of ten settles.
  const auto t = static_cast<std::size_t>(std::bit_width(q) * 1233 >> 12);
  const int digits = std::max(1, static_cast<int>(t) + (q >= pow10[t] ? 1 : 0));
  const int before = digits > d ? digits - d : 0;  // digits before the point
  int n = before + 1 + d + (neg ? 1 : 0);
  // The zero before the point of a value below 1 is left out when the field has no room for it.
  const bool zero = before == 0 && n < w;
  if (zero) ++n;
  if (n > w) return put_stars(out, w);
  char* const end = blank_field(out, w) + w;
  // In 32 bits where q fits: its divisions by 100 are cheaper.
  char* p = q <= 0xffffffffu
                ? put_fixed_back(end, static_cast<std::uint32_t>(q), d, before > 0, zero)
                : put_fixed_back(end, q, d, before > 0, zero);
  if (neg) *--p = '-';
}

// An F field of |v| (neg: of -|v|) beyond fixed_count's range: the text of |v| with d decimals
// (printf's %#.*f), laid out by the same rules.
[[gnu::noinline]] void put_f_wide(RecordText& out, double v, bool neg, int w, int d) {
  char buf[kFieldBuf + 2];
  char* p = buf + 1;  // buf[0]: room for the sign
  const auto r = std::to_chars(p, buf + kFieldBuf, v, std::chars_format::fixed, d);
  if (r.ec != std::errc()) return put_stars(out, w);
  char* e = r.ptr;
  if (d == 0) *e++ = '.';  // the point is always written
  std::size_t n = static_cast<std::size_t>(e - p);
  const int room = w - (neg ? 1 : 0);
  if (static_cast<int>(n) > room && n > 1 && p[0] == '0' && p[1] == '.') {
    ++p;  // the leading zero is optional
    --n;
  }
  if (neg) {
    *--p = '-';
    ++n;
  }
  put_right(out, p, n, w);
}

// put_f of a value that is not finite, or with a scale factor.
[[gnu::noinline]] void put_f_scaled(RecordText& out, double x, int w, int d, int scale) {
  if (!std::isfinite(x)) return put_non_finite(out, x, w);
  const bool neg = std::signbit(x);
  const double v = std::fabs(x) * std::pow(10.0, scale);
  // A finite value whose scaled form overflows has more digits than any field holds.
  if (!std::isfinite(v)) return put_stars(out, w);
  unsigned long long q = 0;
  if (fixed_count(v, d, q)) return put_fixed(out, q, d, neg, w);
  put_f_wide(out, v, neg, w, d);
}

[[gnu::always_inline]] inline void put_f(RecordText& out, double x, int w, int d, int scale) {
  if (scale != 0 || !std::isfinite(x)) return put_f_scaled(out, x, w, d, scale);
  const bool neg = std::signbit(x);
  const double v = std::fabs(x);
  unsigned long long q = 0;
  if (fixed_count(v, d, q)) return put_fixed(out, q, d, neg, w);
  put_f_wide(out, v, neg, w, d);
}

void put_e(RecordText& out, double x, int w, int d, int e, int scale, char letter) {
  if (!std::isfinite(x)) return put_non_finite(out, x, w);
  const bool neg = std::signbit(x);
  const double ax = std::fabs(x);
  char buf[kFieldBuf];
  int n = 1;  // buf[0]: room for the sign
  const auto room_left = [&](int k) { return n + k <= kFieldBuf; };
  int expo = 0;
  if (ax == 0.0) {
    if (!room_left(d + 2)) return put_stars(out, w);
    buf[n++] = '0';
    buf[n++] = '.';
    for (int k = 0; k < d; ++k) buf[n++] = '0';
  } else {
    const int sig = scale > 0 ? d + 1 : d + scale;
    if (sig < 1 || (scale > 0 && scale >= d + 2)) return put_stars(out, w);
    if (sig > 120 || !room_left(d + 3 - (scale < 0 ? scale : 0))) return put_stars(out, w);
    char digits[128];
    const int e10 = sig_digits(ax, sig, digits);
    expo = e10 + 1 - scale;
    if (scale > 0) {
      for (int k = 0; k < scale; ++k) buf[n++] = digits[k];
      buf[n++] = '.';
      for (int k = scale; k < sig; ++k) buf[n++] = digits[k];
    } else {
      buf[n++] = '0';
      buf[n++] = '.';
      for (int k = 0; k < -scale; ++k) buf[n++] = '0';
      for (int k = 0; k < sig; ++k) buf[n++] = digits[k];
    }
  }
  const int aexp = expo < 0 ? -expo : expo;
  const char esign = expo < 0 ? '-' : '+';
  char ed[16];
  const int ned = static_cast<int>(std::to_chars(ed, ed + sizeof ed, aexp).ptr - ed);
  if (e > 0) {
    if (ned > e || !room_left(e + 2)) return put_stars(out, w);
    buf[n++] = letter;
    buf[n++] = esign;
    for (int k = ned; k < e; ++k) buf[n++] = '0';
  } else if (aexp <= 99) {
    buf[n++] = letter;
    buf[n++] = esign;
    if (aexp < 10) buf[n++] = '0';
  } else if (aexp <= 999) {
    buf[n++] = esign;
  } else {
    return put_stars(out, w);
  }
  for (int k = 0; k < ned; ++k) buf[n++] = ed[k];
  char* s = buf + 1;
  int len = n - 1;
  const int room = w - (neg ? 1 : 0);
  // Only the zero of the 0.xxx form is optional; with 1P the digit before the point is part of
  // the number, also for a zero value.
  if (scale <= 0 && len > room && s[0] == '0' && s[1] == '.') {
    ++s;
    --len;
  }
  if (neg) {
    *--s = '-';
    ++len;
  }
  put_right(out, s, static_cast<std::size_t>(len), w);
}

void put_a(RecordText& out, std::string_view s, int w) {
  if (w < 0)
    out.append(s);
  else if (static_cast<int>(s.size()) >= w)
    out.append(s.substr(0, static_cast<std::size_t>(w)));
  else
    put_right(out, s, w);
}

// One field on its own.
template <class Put, class... A>
std::string edit(Put put, const A&... a) {
  RecordText out;
  put(out, a...);
  return std::string(out.view());
}

}  // namespace

std::string edit_i(long long v, int w, int m) { return edit(put_i, v, w, m); }

std::string edit_f(double x, int w, int d, int scale) { return edit(put_f, x, w, d, scale); }

std::string edit_e(double x, int w, int d, int e, int scale, char letter) {
  return edit(put_e, x, w, d, e, scale, letter);
}

std::string edit_a(std::string_view s, int w) { return edit(put_a, s, w); }

std::string list_real(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
  const double ax = std::fabs(x);
  if (ax >= 1e-3 && ax < 1e7) {
    char digits[128];
    const int e10 = sig_digits(ax, 7, digits);
    if (e10 >= 7) {  // rounded up to 1e7
      std::string s = edit_e(x, 16, 6, 0, 1);
      return s.substr(s.find_first_not_of(' '));
    }
    int decimals = 6 - e10;
    std::string s = edit_f(ax, 20, decimals);
    s = s.substr(s.find_first_not_of(' '));
    if (s[0] == '.') s.insert(0, 1, '0');
    if (s.back() == '.') s.push_back('0');
    while (s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return (x < 0 ? "-" : "") + s;
  }
  std::string s = edit_e(x, 16, 6, 0, 1);
  return s.substr(s.find_first_not_of(' '));
}

// ---------------------------------------------------------------------------------------------
// Layout parsing and the record writer.

namespace {

using layout::Node;
using layout::Op;

// The items of a write as the record writer takes them, one after the other: kind() is the
// next item's kind, and integer(), real() and text() take it.
struct FItems {
  const FItem* at;
  FItem::Kind kind() const { return at->kind; }
  long long integer() { return (at++)->i; }
  double real() { return (at++)->d; }
  std::string_view text() { return (at++)->s; }
};
// The records of a layout's program and n items.
struct Writer {
  std::string_view layout;  // as written, for the messages
  const layout::Program& program;
  FItems& items;
  std::size_t left;  // items not yet taken
  RecordText& out;   // finished records and the current one
  int pending = 0;   // blanks of X fields not yet written
  int scale = 0;

  void end_record() {
    out.push_back('\n');
    pending = 0;
    scale = 0;
  }
  // Blanks of X fields count only when something follows them in the record.
  RecordText& at_field() {
    if (pending > 0) out.append(static_cast<std::size_t>(pending), ' ');
    pending = 0;
    return out;
  }
  double real_item() {
    switch (items.kind()) {
      case FItem::Real: return items.real();
      case FItem::Integer: return static_cast<double>(items.integer());
      default: layout_fault(layout, "text item for a numeric field");
    }
  }
  [[gnu::always_inline]] void field(const Op& op) {
    switch (op.kind) {
      case Node::F: put_f(at_field(), real_item(), op.w, op.d, scale); break;
      case Node::I:
        if (items.kind() != FItem::Integer) layout_fault(layout, "I field needs an integer item");
        put_i(at_field(), items.integer(), op.w, op.d);
        break;
      case Node::E: put_e(at_field(), real_item(), op.w, op.d, op.e, scale, 'E'); break;
      case Node::D: put_e(at_field(), real_item(), op.w, op.d, op.e, scale, 'D'); break;
      case Node::A:
        if (items.kind() != FItem::Text) layout_fault(layout, "A field needs a text item");
        put_a(at_field(), items.text(), op.w);
        break;
      default: break;
    }
  }
  // The ops from k on; false where a data field or a colon found no item left.
  bool run(std::size_t k) {
    const Op* const end = program.ops.data() + program.ops.size();
    for (const Op* op = program.ops.data() + k; op < end; ++op) {
      switch (op->kind) {
        case Node::Lit: at_field().append(op->text); break;
        case Node::Skip: pending += op->w; break;
        case Node::Slash: end_record(); break;
        case Node::Colon:
          if (left == 0) return false;
          break;
        case Node::Scale: scale = op->w; break;
        default:
          if (left == 0) return false;
          --left;
          field(*op);
      }
    }
    return true;
  }
  void write() {
    if (run(0) && left > 0) {
      // Items left over: a new record at the last top-level group (or the whole layout).
      if (!program.data) layout_fault(layout, "items but no data field");
      if (!program.revert_data)
        layout_fault(layout, "items left over for a group without data fields");
      do end_record();
      while (run(program.revert) && left > 0);
    }
    end_record();
  }
};

void lay_out(RecordText& out, std::string_view layout, const layout::Program& program,
             FItems& items, std::size_t n) {
  Writer{layout, program, items, n, out}.write();
}

}  // namespace

void RecordText::grow(std::size_t n) {
  buf_.resize(std::max(2 * buf_.size(), n_ + n + kSlack + 256));
}

void append_records(std::string& out, Layout checked, const FItem* items, std::size_t n) {
  RecordText text;
  FItems it{items};
  lay_out(text, checked.text(), checked.program(), it, n);
  out.append(text.view());
}

std::string format_records(Layout layout, const std::vector<FItem>& items) {
  std::string out;
  append_records(out, layout, items.data(), items.size());
  return out;
}

void write_records(std::ostream& out, Layout layout, const FItem* items, std::size_t n) {
  // One buffer for the records of every call: no allocation once it has grown.
  static RecordText buf;
  buf.clear();
  FItems it{items};
  lay_out(buf, layout.text(), layout.program(), it, n);
  out.write(buf.view().data(), static_cast<std::streamsize>(buf.view().size()));
}

std::string list_record(const std::vector<FItem>& items) {
  if (items.empty()) return " \n";
  std::string s;
  for (const FItem& it : items) {
    s += ' ';
    switch (it.kind) {
      case FItem::Integer: s += std::to_string(it.i); break;
      case FItem::Real: s += list_real(it.d); break;
      case FItem::Text: s += it.s; break;
    }
  }
  s += '\n';
  return s;
}

}  // namespace suite
