#pragma once
// The parsed form of a Fortran record layout, shared by the writer (fmt) and the reader (fieldin).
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

// Parses "(...)"; a malformed layout is a programming fault and stops the program loudly.
const std::vector<Node>& parse_layout(std::string_view layout);

[[noreturn]] void layout_fault(std::string_view layout, const char* what);

}  // namespace layout
