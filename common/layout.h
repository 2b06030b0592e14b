#pragma once
// The parsed form of a Fortran record layout, shared by the writer (fmt) and the reader (fieldin).
//
// One parser serves both times: a layout literal is parsed while compiling (the consteval
// constructor of Layout), so a mistyped literal does not build; the records are written and
// read from the same parser's result at run time (parse_layout).
#include <string>
#include <string_view>
#include <vector>

namespace layout {

struct Node {
  enum Kind { Lit, Skip, Slash, Colon, Scale, I, F, E, D, A, Group } kind = Lit;
  int rep = 1;             // repeat count (fields and groups)
  int w = -1, d = 0, e = 0;  // width (-1: none, for A), decimals (-1 for I: no minimum), exp. digits
  std::string text;        // Lit
  std::vector<Node> kids;  // Group
};

// Stops the program with the layout and what is wrong with it. Not usable while compiling: a
// fault met by the parser there is a compile error that names this call and its reason.
[[noreturn]] void layout_fault(std::string_view layout, const char* what);

namespace detail {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr Node make(Node::Kind k) {
  Node n;
  n.kind = k;
  return n;
}

struct Parser {
  std::string_view s;     // the layout between its outer parentheses
  std::size_t i = 0;
  std::string_view whole;  // the layout as written, for the messages

  constexpr void blanks() {
    while (i < s.size() && s[i] == ' ') ++i;
  }
  constexpr bool number(int& v) {
    blanks();
    std::size_t j = i;
    int x = 0;
    while (j < s.size() && is_digit(s[j])) x = 10 * x + (s[j++] - '0');
    if (j == i) return false;
    v = x;
    i = j;
    return true;
  }

  // A quoted text from its opening quote at s[i]; a doubled quote stands for one.
  constexpr Node text() {
    const char q = s[i++];
    Node n = make(Node::Lit);
    for (;;) {
      if (i >= s.size()) layout_fault(whole, "unterminated text");
      if (s[i] == q) {
        if (i + 1 < s.size() && s[i + 1] == q) {
          n.text.push_back(q);
          i += 2;
          continue;
        }
        ++i;
        return n;
      }
      n.text.push_back(s[i++]);
    }
  }

  // The width, decimals and exponent digits of a data field whose letter c has been read.
  constexpr Node field(char c, int count) {
    Node n = make(Node::Lit);
    switch (c) {
      case 'I': n.kind = Node::I; break;
      case 'F': n.kind = Node::F; break;
      case 'E': n.kind = Node::E; break;
      case 'D': n.kind = Node::D; break;
      case 'A': n.kind = Node::A; break;
      default: layout_fault(whole, "unknown edit descriptor");
    }
    n.rep = count;
    int w = -1;
    if (number(w)) n.w = w;
    else if (n.kind != Node::A) layout_fault(whole, "field without a width");
    blanks();
    if (i < s.size() && s[i] == '.') {
      ++i;
      if (!number(n.d)) layout_fault(whole, "field without decimals");
    } else if (n.kind == Node::I) {
      n.d = -1;  // no minimum digits
    } else if (n.kind != Node::A) {
      layout_fault(whole, "field without decimals");
    }
    blanks();
    if (n.kind == Node::E && i < s.size() && upper(s[i]) == 'E') {
      ++i;
      if (!number(n.e)) layout_fault(whole, "exponent width missing");
    }
    return n;
  }

  // What follows a count (or stands without one): a group, nX, kP or a data field.
  constexpr Node counted() {
    int count = 1;
    bool has_count = false;
    bool negative = false;
    if (s[i] == '-' || s[i] == '+') {
      negative = s[i] == '-';
      ++i;
      if (!number(count)) layout_fault(whole, "sign without a scale factor");
      has_count = true;
    } else if (is_digit(s[i])) {
      number(count);
      has_count = true;
    }
    blanks();
    if (i >= s.size()) layout_fault(whole, "count without a field");
    const char c = upper(s[i++]);
    if (c == '(') return group(count);
    if (c == 'X') {
      Node n = make(Node::Skip);
      n.w = has_count ? count : 1;
      return n;
    }
    if (c == 'P') {
      Node n = make(Node::Scale);
      n.w = negative ? -count : count;
      return n;
    }
    if (negative) layout_fault(whole, "negative repeat count");
    return field(c, count);
  }

  // A parenthesised group whose '(' has been read, repeated count times.
  constexpr Node group(int count) {
    Node g = make(Node::Group);
    g.rep = count;
    g.kids = list(false);
    return g;
  }

  // The items up to the ')' that closes a group, or to the end of the layout (top).
  constexpr std::vector<Node> list(bool top) {
    std::vector<Node> out;
    for (;;) {
      blanks();
      if (i >= s.size()) {
        if (!top) layout_fault(whole, "unbalanced parentheses");
        return out;
      }
      const char c = s[i];
      if (c == ')') {
        if (top) layout_fault(whole, "unbalanced parentheses");
        ++i;
        return out;
      }
      if (c == ',') {
        ++i;
      } else if (c == '/' || c == ':') {
        ++i;
        out.push_back(make(c == '/' ? Node::Slash : Node::Colon));
      } else if (c == '\'' || c == '"') {
        out.push_back(text());
      } else {
        out.push_back(counted());
      }
    }
  }
};

}  // namespace detail

// The nodes of "(...)" (blanks around the parentheses allowed); a malformed layout is a fault.
constexpr std::vector<Node> parse_nodes(std::string_view layout) {
  std::string_view s = layout;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.size() < 2 || s.front() != '(' || s.back() != ')')
    layout_fault(layout, "must be enclosed in parentheses");
  detail::Parser p{s.substr(1, s.size() - 2), 0, layout};
  return p.list(true);
}

// parse_nodes once per layout text, kept for the rest of the run.
const std::vector<Node>& parse_layout(std::string_view layout);

}  // namespace layout

// A record layout as the writers and readers take it. A literal (or a constexpr pointer to one)
// converts implicitly and is parsed while compiling; a layout known only at run time is named
// so, Layout::runtime(text), and is parsed by the same parser when first used.
class Layout {
 public:
  consteval Layout(const char* text) : text_(text) { static_cast<void>(layout::parse_nodes(text_)); }
  static Layout runtime(std::string_view text) { return Layout(text, 0); }
  constexpr std::string_view text() const { return text_; }

 private:
  constexpr Layout(std::string_view text, int) : text_(text) {}
  std::string_view text_;
};
