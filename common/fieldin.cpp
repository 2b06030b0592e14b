#include "common/fieldin.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "common/io.h"
#include "common/layout.h"

namespace {

std::string without_blanks(std::string_view field) {
  std::string s;
  for (char c : field)
    if (c != ' ' && c != '\t') s.push_back(c);
  return s;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool parse_int_field(std::string_view field, long long& v) {
  std::string s = without_blanks(field);
  v = 0;
  if (s.empty()) return true;
  std::size_t k = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    k = 1;
  }
  std::string_view digits = std::string_view(s).substr(k);
  if (digits.empty()) return false;  // a lone sign is not an integer
  if (!all_digits(digits) || digits.size() > 18) return false;
  v = std::atoll(std::string(digits).c_str());
  if (neg) v = -v;
  return true;
}

// A real input field: [sign] digits [. digits] [exponent], exponent = (E|D|Q)[sign]digits or
// sign digits. Without a decimal point the last d digits of the mantissa are decimals.
bool parse_real_field(std::string_view field, int d, double& v) {
  std::string s = without_blanks(field);
  v = 0;
  if (s.empty()) return true;
  std::size_t k = 0;
  bool neg = false;
  if (s[k] == '+' || s[k] == '-') {
    neg = s[k] == '-';
    ++k;
  }
  std::string intpart, frac;
  bool point = false;
  while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) intpart.push_back(s[k++]);
  if (k < s.size() && s[k] == '.') {
    point = true;
    ++k;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) frac.push_back(s[k++]);
  }
  if (intpart.empty() && frac.empty()) {
    // A lone sign or a lone point reads as 0; anything else is not a number.
    if (k == s.size()) return true;
    return false;
  }
  long exponent = 0;
  if (k < s.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[k])));
    if (c == 'E' || c == 'D' || c == 'Q') ++k;
    else if (c != '+' && c != '-') return false;
    bool eneg = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
      eneg = s[k] == '-';
      ++k;
    }
    std::string_view ed = std::string_view(s).substr(k);
    if (!all_digits(ed)) return false;  // an exponent needs its digits ("1.5E" is no number)
    if (ed.size() > 6) return false;
    exponent = ed.empty() ? 0 : std::atol(std::string(ed).c_str());
    if (eneg) exponent = -exponent;
  }
  std::string text = (intpart.empty() ? "0" : intpart);
  if (point) {
    text += "." + frac;
  } else if (d > 0) {
    // implied decimal point: d digits from the right
    std::string all = intpart;
    if (static_cast<int>(all.size()) <= d) all.insert(0, static_cast<std::size_t>(d) - all.size() + 1, '0');
    text = all.substr(0, all.size() - static_cast<std::size_t>(d)) + "." +
           all.substr(all.size() - static_cast<std::size_t>(d));
  }
  text += "e" + std::to_string(exponent);
  v = std::strtod(text.c_str(), nullptr);
  if (neg) v = -v;
  return std::isfinite(v);
}

namespace {

using layout::Node;

struct Reader {
  Reader(std::string_view ln, std::string_view l, const std::vector<InItem>& it)
      : line(ln), layout(l), items(it) {}
  std::string_view line;
  std::string_view layout;
  const std::vector<InItem>& items;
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

bool read_items(std::string_view line, std::string_view layout, const std::vector<InItem>& items,
                std::string* why) {
  const std::vector<Node>& nodes = layout::parse_layout(layout);
  Reader r{line, layout, items};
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
