#pragma once
// The parsed form of a Fortran record layout, shared by the writer (fmt) and the reader (fieldin).
//
// One parser serves both times: a layout literal is parsed while compiling (the consteval
// constructor of Layout), so a mistyped literal does not build; the records are written and
// read from the same parser's result at run time (parse_layout).
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

namespace layout {

// The text of a quoted literal, quotes undoubled. Kept as characters in a vector, which every
// compiler can build while compiling (libstdc++'s std::string is not, with clang).
class LitText {
 public:
  constexpr void push_back(char c) { chars_.push_back(c); }
  constexpr std::size_t size() const { return chars_.size(); }
  constexpr operator std::string_view() const { return {chars_.data(), chars_.size()}; }
  constexpr std::size_t find_first_not_of(char c, std::size_t pos = 0) const {
    return std::string_view(*this).find_first_not_of(c, pos);
  }

 private:
  std::vector<char> chars_;
};

struct Node {
  enum Kind { Lit, Skip, Slash, Colon, Scale, I, F, E, D, A, Group } kind = Lit;
  int rep = 1;             // repeat count (fields and groups)
  int w = -1, d = 0, e = 0;  // width (-1: none, for A), decimals (-1 for I: no minimum), exp. digits
  LitText text;            // Lit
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

// Whether a node of this kind takes an item (I, F, E, D, A).
constexpr bool is_data(Node::Kind k) { return k >= Node::I && k <= Node::A; }

// A layout as the record writer runs it: its nodes in the order they are written, groups
// expanded as often as they repeat. Items left over at the end start a new record at op
// `revert` (the last top-level group's first, or the first).
struct Op {
  Node::Kind kind;        // any but Group
  int w, d, e;            // as the node's
  std::string_view text;  // Lit: the node's text
};
struct Program {
  std::vector<Op> ops;
  std::size_t revert = 0;
  bool data = false;         // a data field among the ops
  bool revert_data = false;  // a data field from op revert on
};

namespace detail {
// The ops of node n appended to p, groups expanded.
constexpr void expand(const Node& n, Program& p) {
  if (n.kind == Node::Group) {
    for (int r = 0; r < n.rep; ++r)
      for (const Node& kid : n.kids) expand(kid, p);
    return;
  }
  for (int r = 0; r < (is_data(n.kind) ? n.rep : 1); ++r)
    p.ops.push_back({n.kind, n.w, n.d, n.e, n.text});
}
}  // namespace detail

// The program of parsed nodes; its ops refer to the nodes' texts.
constexpr Program program_of(const std::vector<Node>& nodes) {
  Program p;
  for (const Node& n : nodes) {
    if (n.kind == Node::Group) p.revert = p.ops.size();
    detail::expand(n, p);
  }
  for (std::size_t k = 0; k < p.ops.size(); ++k) {
    p.data = p.data || is_data(p.ops[k].kind);
    p.revert_data = p.revert_data || (is_data(p.ops[k].kind) && k >= p.revert);
  }
  return p;
}

// The kind of an item given to a layout, for the check of a call's items while compiling.
enum class ItemKind { Integer, Real, Text };

namespace detail {

// The items of a write, taken by the data fields of the layout's program as the record writer
// (fmt.cpp) takes them: an I field takes an integer, an A field a text, F, E and D a number.
struct ItemCheck {
  std::string_view layout;
  const ItemKind* kinds;
  std::size_t n;
  std::size_t next = 0;

  constexpr void take(Node::Kind field) {
    const ItemKind k = kinds[next++];
    if (field == Node::I && k != ItemKind::Integer)
      layout_fault(layout, "I field needs an integer item");
    if (field == Node::A && k != ItemKind::Text) layout_fault(layout, "A field needs a text item");
    if (field != Node::I && field != Node::A && k == ItemKind::Text)
      layout_fault(layout, "text item for a numeric field");
  }
  // The ops of p from k on; false where a data field or a colon found no item left.
  constexpr bool run(const Program& p, std::size_t k) {
    for (; k < p.ops.size(); ++k) {
      const Node::Kind kind = p.ops[k].kind;
      if (kind != Node::Colon && !is_data(kind)) continue;
      if (next >= n) return false;
      if (is_data(kind)) take(kind);
    }
    return true;
  }
};

}  // namespace detail

// Parses the layout and checks that the items of these kinds fit it as the writer takes them
// (items left over start again at the last top-level group).
constexpr void check_items(std::string_view layout, std::initializer_list<ItemKind> kinds) {
  const std::vector<Node> nodes = parse_nodes(layout);
  const Program p = program_of(nodes);
  detail::ItemCheck c{layout, kinds.begin(), kinds.size()};
  if (!c.run(p, 0) || c.next >= c.n) return;
  if (!p.data) layout_fault(layout, "items but no data field");
  if (!p.revert_data) layout_fault(layout, "items left over for a group without data fields");
  while (c.run(p, p.revert) && c.next < c.n) continue;
}

// A layout parsed: its nodes, and its program, which refers to the nodes' texts.
struct Parsed {
  std::vector<Node> nodes;
  Program program;
};

// parse_nodes once per layout text, kept for the rest of the run (never destroyed: records may
// be written while the program ends). A literal (whose text lies in the program and never
// changes) is also found again by where its text lies.
const Parsed& parse_layout(std::string_view layout, bool literal = false);

}  // namespace layout

// A record layout as the writers and readers take it. A literal (or a constexpr pointer to one)
// converts implicitly and is parsed while compiling; a layout known only at run time is named
// so, Layout::runtime(text), and is parsed by the same parser when first used.
class Layout {
 public:
  consteval Layout(const char* text) : text_(text), literal_(true) {
    static_cast<void>(layout::parse_nodes(text_));
  }
  static Layout runtime(std::string_view text) { return Layout(text, 0); }
  constexpr std::string_view text() const { return text_; }
  // The parsed layout, and its program for the record writer.
  const std::vector<layout::Node>& nodes() const { return parsed().nodes; }
  const layout::Program& program() const { return parsed().program; }
  const layout::Parsed& parsed() const { return layout::parse_layout(text_, literal_); }
  // A literal's text lies in the program for the whole run; a run-time text may not.
  constexpr bool literal() const { return literal_; }

 private:
  constexpr Layout(std::string_view text, int) : text_(text), literal_(false) {}
  std::string_view text_;
  bool literal_;  // a literal of the program, parsed while compiling
};

}  // namespace suite
