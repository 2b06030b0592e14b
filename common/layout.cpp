#include "common/layout.h"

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
  return parsed.emplace(std::string(layout), parse_nodes(layout)).first->second;
}

}  // namespace layout
