#include "common/layout.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>

namespace suite {

namespace layout {

[[noreturn]] void layout_fault(std::string_view layout, const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "record layout %.*s: %s\n", static_cast<int>(layout.size()), layout.data(),
               what);
  std::abort();
}

// Layouts looked up by their text without building a string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

const Parsed& parse_layout(std::string_view layout, bool literal) {
  // Layouts are parsed once per text. The literals written at the call sites are found again by
  // where their text lies (a literal's text never changes); the last literals asked for are
  // kept in a small table looked up by that address.
  static auto& parsed = *new std::unordered_map<std::string, Parsed, TextHash, std::equal_to<>>;
  struct Recent {
    const char* at = nullptr;
    std::size_t size = 0;
    const Parsed* parsed = nullptr;
  };
  static Recent recent[256];
  Recent* r = nullptr;
  if (literal) {
    r = &recent[(reinterpret_cast<std::uintptr_t>(layout.data()) >> 2) % 256];
    if (r->at == layout.data() && r->size == layout.size()) return *r->parsed;
  }
  auto found = parsed.find(layout);
  if (found == parsed.end()) {
    found = parsed.emplace(std::string(layout), Parsed{parse_nodes(layout), {}}).first;
    // In place: the ops refer to the texts of the nodes kept here.
    found->second.program = program_of(found->second.nodes);
  }
  if (r != nullptr) *r = {layout.data(), layout.size(), &found->second};
  return found->second;
}

}  // namespace layout

}  // namespace suite
