#include "common/layout.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>

namespace layout {

[[noreturn]] void layout_fault(std::string_view layout, const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "record layout %.*s: %s\n", static_cast<int>(layout.size()), layout.data(),
               what);
  std::abort();
}

namespace {

Node make(Node::Kind k) {
  Node n;
  n.kind = k;
  return n;
}

struct Parser {
  std::string_view s;
  std::size_t i = 0;
  std::string_view whole;

  void blanks() {
    while (i < s.size() && s[i] == ' ') ++i;
  }
  bool number(int& v) {
    blanks();
    std::size_t j = i;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    if (j == i) return false;
    v = std::atoi(std::string(s.substr(i, j - i)).c_str());
    i = j;
    return true;
  }
  std::vector<Node> list(bool top) {
    std::vector<Node> out;
    for (;;) {
      blanks();
      if (i >= s.size()) {
        if (!top) layout_fault(whole, "unbalanced parentheses");
        return out;
      }
      char c = s[i];
      if (c == ')') {
        if (top) layout_fault(whole, "unbalanced parentheses");
        ++i;
        return out;
      }
      if (c == ',') {
        ++i;
        continue;
      }
      if (c == '/') {
        ++i;
        out.push_back(make(Node::Slash));
        continue;
      }
      if (c == ':') {
        ++i;
        out.push_back(make(Node::Colon));
        continue;
      }
      if (c == '\'' || c == '"') {
        const char q = c;
        ++i;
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
            break;
          }
          n.text.push_back(s[i++]);
        }
        out.push_back(n);
        continue;
      }
      int count = 1;
      bool has_count = false;
      bool negative = false;
      if (c == '-' || c == '+') {
        negative = c == '-';
        ++i;
        if (!number(count)) layout_fault(whole, "sign without a scale factor");
        has_count = true;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        number(count);
        has_count = true;
      }
      blanks();
      if (i >= s.size()) layout_fault(whole, "count without a field");
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
      if (c == '(') {
        ++i;
        Node g = make(Node::Group);
        g.rep = count;
        g.kids = list(false);
        out.push_back(std::move(g));
        continue;
      }
      ++i;
      if (c == 'X') {
        Node n = make(Node::Skip);
        n.w = has_count ? count : 1;
        out.push_back(n);
        continue;
      }
      if (c == 'P') {
        Node n = make(Node::Scale);
        n.w = negative ? -count : count;
        out.push_back(n);
        continue;
      }
      if (negative) layout_fault(whole, "negative repeat count");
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
      if ((n.kind == Node::E) && i < s.size() && std::toupper(static_cast<unsigned char>(s[i])) == 'E') {
        ++i;
        if (!number(n.e)) layout_fault(whole, "exponent width missing");
      }
      out.push_back(n);
    }
  }
};

}  // namespace

// Layouts looked up by their text without building a string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

const std::vector<Node>& parse_layout(std::string_view layout) {
  // Layouts are literals written at the call sites: parse each one once. The last layouts asked
  // for are remembered by where their text lies (and checked to be the same text).
  static std::unordered_map<std::string, std::vector<Node>, TextHash, std::equal_to<>> parsed;
  struct Recent {
    const char* at = nullptr;
    const std::string* text = nullptr;
    const std::vector<Node>* nodes = nullptr;
  };
  static Recent recent[64];
  Recent& r = recent[(reinterpret_cast<std::uintptr_t>(layout.data()) >> 3) % 64];
  if (r.at == layout.data() && *r.text == layout) return *r.nodes;
  auto found = parsed.find(layout);
  if (found != parsed.end()) {
    r = {layout.data(), &found->first, &found->second};
    return found->second;
  }
  std::string_view s = layout;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.size() < 2 || s.front() != '(' || s.back() != ')')
    layout_fault(layout, "must be enclosed in parentheses");
  Parser p{s.substr(1, s.size() - 2), 0, layout};
  return parsed.emplace(std::string(layout), p.list(true)).first->second;
}

}  // namespace layout
