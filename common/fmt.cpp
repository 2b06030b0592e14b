#include "common/fmt.h"
#include "common/layout.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using layout::layout_fault;

std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

std::string right(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Infinity and NaN as gfortran writes them.
std::string non_finite(double x, int w) {
  if (std::isnan(x)) return w < 3 ? stars(w) : right("NaN", w);
  const bool neg = std::signbit(x);
  if (w < 3 || (neg && w < 4)) return stars(w);
  if (w >= 8 + (neg ? 1 : 0)) return right(neg ? "-Infinity" : "Infinity", w);
  return right(neg ? "-Inf" : "Inf", w);
}

// d significant digits of |x| (d >= 1), correctly rounded; returns the digits and the decimal
// exponent of the first one (x = 0.d1d2... * 10^(e10+1)).
void sig_digits(double ax, int d, std::string& digits, int& e10) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", d - 1, ax);
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (std::isdigit(static_cast<unsigned char>(*p))) digits.push_back(*p);
  e10 = std::atoi(p + 1);
}

}  // namespace

std::string edit_i(long long v, int w, int m) {
  std::string digits = v == 0 && m == 0 ? std::string() : std::to_string(v < 0 ? -v : v);
  if (m > 0 && static_cast<int>(digits.size()) < m)
    digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  if (v < 0) digits.insert(0, 1, '-');
  return right(digits, w);
}

std::string edit_f(double x, int w, int d, int scale) {
  if (!std::isfinite(x)) return non_finite(x, w);
  const bool neg = std::signbit(x);
  double v = std::fabs(x) * std::pow(10.0, scale);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%#.*f", d, v);
  std::string s = buf;
  const int room = w - (neg ? 1 : 0);
  if (static_cast<int>(s.size()) > room && s.size() > 1 && s[0] == '0' && s[1] == '.')
    s.erase(0, 1);  // the leading zero is optional
  if (neg) s.insert(0, 1, '-');
  return right(s, w);
}

std::string edit_e(double x, int w, int d, int e, int scale, char letter) {
  if (!std::isfinite(x)) return non_finite(x, w);
  const bool neg = std::signbit(x);
  const double ax = std::fabs(x);
  std::string mant;
  int expo = 0;
  if (ax == 0.0) {
    mant = "0." + std::string(static_cast<std::size_t>(d), '0');
  } else {
    const int sig = scale > 0 ? d + 1 : d + scale;
    if (sig < 1 || (scale > 0 && scale >= d + 2)) return stars(w);
    std::string digits;
    int e10 = 0;
    sig_digits(ax, sig, digits, e10);
    expo = e10 + 1 - scale;
    if (scale > 0) {
      mant = digits.substr(0, static_cast<std::size_t>(scale)) + "." +
             digits.substr(static_cast<std::size_t>(scale));
    } else {
      mant = "0." + std::string(static_cast<std::size_t>(-scale), '0') + digits;
    }
  }
  std::string ex;
  const int aexp = expo < 0 ? -expo : expo;
  const char esign = expo < 0 ? '-' : '+';
  if (e > 0) {
    std::string ed = std::to_string(aexp);
    if (static_cast<int>(ed.size()) > e) return stars(w);
    ex = std::string(1, letter) + esign + std::string(static_cast<std::size_t>(e) - ed.size(), '0') + ed;
  } else if (aexp <= 99) {
    ex = std::string(1, letter) + esign + (aexp < 10 ? "0" : "") + std::to_string(aexp);
  } else if (aexp <= 999) {
    ex = std::string(1, esign) + std::to_string(aexp);
  } else {
    return stars(w);
  }
  std::string s = mant + ex;
  const int room = w - (neg ? 1 : 0);
  // Only the zero of the 0.xxx form is optional; with 1P the digit before the point is part of
  // the number, also for a zero value.
  if (scale <= 0 && static_cast<int>(s.size()) > room && s[0] == '0' && s[1] == '.') s.erase(0, 1);
  if (neg) s.insert(0, 1, '-');
  return right(s, w);
}

std::string edit_a(std::string_view s, int w) {
  if (w < 0) return std::string(s);
  if (static_cast<int>(s.size()) >= w) return std::string(s.substr(0, static_cast<std::size_t>(w)));
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + std::string(s);
}

std::string list_real(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
  const double ax = std::fabs(x);
  if (ax >= 1e-3 && ax < 1e7) {
    std::string digits;
    int e10 = 0;
    sig_digits(ax, 7, digits, e10);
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

struct Writer {
  Writer(std::string_view l, const std::vector<FItem>& it) : layout(l), items(it) {}
  std::string_view layout;
  const std::vector<FItem>& items;
  std::size_t next = 0;
  std::string out;      // finished records
  std::string rec;      // current record
  int pending = 0;      // blanks of X fields not yet written
  int scale = 0;
  bool done = false;    // a data field found no item left

  void put(const std::string& s) {
    rec.append(static_cast<std::size_t>(pending), ' ');
    pending = 0;
    rec += s;
  }
  void end_record() {
    out += rec;
    out += '\n';
    rec.clear();
    pending = 0;
    scale = 0;
  }
  bool has_data(const std::vector<Node>& nodes) const {
    for (const Node& n : nodes) {
      if (n.kind >= Node::I && n.kind <= Node::A) return true;
      if (n.kind == Node::Group && has_data(n.kids)) return true;
    }
    return false;
  }
  double real_item(const FItem& it) {
    if (it.kind == FItem::Real) return it.d;
    if (it.kind == FItem::Integer) return static_cast<double>(it.i);
    layout_fault(layout, "text item for a numeric field");
  }
  void field(const Node& n) {
    const FItem& it = items[next++];
    switch (n.kind) {
      case Node::I:
        if (it.kind != FItem::Integer) layout_fault(layout, "I field needs an integer item");
        put(edit_i(it.i, n.w, n.d));
        break;
      case Node::F: put(edit_f(real_item(it), n.w, n.d, scale)); break;
      case Node::E: put(edit_e(real_item(it), n.w, n.d, n.e, scale, 'E')); break;
      case Node::D: put(edit_e(real_item(it), n.w, n.d, n.e, scale, 'D')); break;
      case Node::A:
        if (it.kind != FItem::Text) layout_fault(layout, "A field needs a text item");
        put(edit_a(it.s, n.w));
        break;
      default: break;
    }
  }
  void run(const std::vector<Node>& nodes) {
    for (const Node& n : nodes) {
      if (done) return;
      switch (n.kind) {
        case Node::Lit: put(n.text); break;
        case Node::Skip: pending += n.w; break;
        case Node::Slash: end_record(); break;
        case Node::Colon:
          if (next >= items.size()) done = true;
          break;
        case Node::Scale: scale = n.w; break;
        case Node::Group:
          for (int r = 0; r < n.rep && !done; ++r) run(n.kids);
          break;
        default:
          for (int r = 0; r < n.rep; ++r) {
            if (next >= items.size()) {
              done = true;
              return;
            }
            field(n);
          }
      }
    }
  }
};

}  // namespace

std::string format_records(std::string_view layout, const std::vector<FItem>& items) {
  const std::vector<Node>& nodes = layout::parse_layout(layout);
  Writer w{layout, items};
  w.run(nodes);
  if (!w.done && w.next < items.size()) {
    if (!w.has_data(nodes)) layout_fault(layout, "items but no data field");
    // Format reversion: new record, continue at the last top-level group (or the whole layout).
    std::size_t start = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k)
      if (nodes[k].kind == Node::Group) start = k;
    std::vector<Node> tail(nodes.begin() + static_cast<std::ptrdiff_t>(start), nodes.end());
    if (nodes.empty() || nodes[start].kind != Node::Group) tail = nodes;
    while (!w.done && w.next < items.size()) {
      w.end_record();
      w.run(tail);
    }
  }
  w.end_record();
  return w.out;
}

std::string list_record(const std::vector<FItem>& items) {
  std::string s;
  for (const FItem& it : items) {
    s += ' ';
    switch (it.kind) {
      case FItem::Integer: s += std::to_string(it.i); break;
      case FItem::Real: s += list_real(it.d); break;
      case FItem::Text: s += it.s; break;
    }
  }
  if (items.empty()) s = " ";
  return s + '\n';
}
