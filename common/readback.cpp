/*
 * Checks a printed record against a layout by moving through the layout's nodes and the line's
 * columns together. read_back starts a Walker, whose walk recurses into groups, compares texts and
 * skips in place and passes data nodes to field. A number counts only if editing it again gives
 * the same characters. Setting ended stops the walk without failure, while bad makes read_back
 * return false, with the fields gathered so far left in the vector.
 */
#include "common/readback.h"

#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/layout.h"

namespace suite {

namespace {

struct Walker {
  std::string_view line;
  int want = 0;          // the record to read
  int record = 0;        // the record the walk is in
  std::size_t col = 0;   // next column of the record being read
  int scale = 0;
  bool ended = false;    // the line ran out at a data field, or the record is complete
  bool bad = false;
  std::vector<BackField>* out = nullptr;

  // Nodes of earlier records check nothing and take no columns; they are passed over until enough
  // slashes bring record up to want.
  bool active() const { return record == want && !ended && !bad; }

  void field(const layout::Node& n) {
    if (!active()) return;
    if (col >= line.size()) {
      ended = true;
      return;
    }
    // A negative width takes the rest of the line. A line that stops inside a field is bad, unlike
    // one that stops before it.
    const std::size_t w = n.w < 0 ? line.size() - col : static_cast<std::size_t>(n.w);
    if (col + w > line.size()) {
      bad = true;
      return;
    }
    const std::string_view raw = line.substr(col, w);
    col += w;
    BackField f;
    f.kind = n.kind == layout::Node::I   ? 'I'
             : n.kind == layout::Node::F ? 'F'
             : n.kind == layout::Node::E ? 'E'
             : n.kind == layout::Node::D ? 'D'
                                         : 'A';
    if (f.kind == 'A') {
      std::string t(raw);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      t.erase(0, t.find_first_not_of(' '));
      f.text = t;
      out->push_back(f);
      return;
    }
    if (raw.find_first_not_of('*') == std::string_view::npos) {
      f.stars = true;
      out->push_back(f);
      return;
    }
    for (char c : raw)
      if (c != ' ') f.text.push_back(c);
    std::string again;
    if (f.kind == 'I') {
      long long v = 0;
      if (!parse_int_field(raw, v)) {
        bad = true;
        return;
      }
      f.value = static_cast<double>(v);
      again = edit_i(v, n.w, n.d);
    } else {
      if (!parse_real_field(raw, n.d, f.value)) {
        bad = true;
        return;
      }
      again = f.kind == 'F' ? edit_f(f.value, n.w, n.d, scale)
                            : edit_e(f.value, n.w, n.d, n.e, scale, f.kind);
    }
    // With width 6 and 2 decimals, " 1.5  " parses as 1.5 but is edited as "  1.50", so it is
    // refused.
    if (again != raw) {
      bad = true;
      return;
    }
    out->push_back(f);
  }

  void walk(const std::vector<layout::Node>& nodes) {
    for (const layout::Node& n : nodes) {
      if (bad || ended) return;
      switch (n.kind) {
        case layout::Node::Lit:
          if (active()) {
            // The record may end inside the trailing blanks of a text.
            const std::size_t avail = col < line.size() ? line.size() - col : 0;
            // The start is held at the line's end because col may already lie past it, where
            // substr would throw.
            const std::string_view have = line.substr(col < line.size() ? col : line.size(),
                                                      n.text.size());
            // For the text "AB  ", a line ending after "AB" passes, since only blanks are missing;
            // for "AB C" it fails.
            if (have != std::string_view(n.text).substr(0, have.size()) ||
                (have.size() < n.text.size() &&
                 n.text.find_first_not_of(' ', avail) != std::string::npos))
              bad = true;
            // The full length is added even when the line was shorter, so the next data field
            // finds no columns left and ends the walk.
            col += n.text.size();
          }
          break;
        case layout::Node::Skip:
          if (active()) {
            if (col < line.size() &&
                line.substr(col, n.w).find_first_not_of(' ') != std::string_view::npos)
              bad = true;
            col += static_cast<std::size_t>(n.w);
          }
          break;
        case layout::Node::Slash:
          if (record == want) {
            ended = true;  // the wanted record is complete
            return;
          }
          ++record;
          col = 0;
          scale = 0;
          break;
        case layout::Node::Colon: break;
        case layout::Node::Scale: scale = n.w; break;
        case layout::Node::Group:
          for (int r = 0; r < n.rep; ++r) walk(n.kids);
          break;
        default:
          for (int r = 0; r < n.rep; ++r) field(n);
          break;
      }
    }
  }
};

}  // namespace

bool read_back(std::string_view line, Layout layout, std::vector<BackField>& fields,
               int record) {
  fields.clear();
  Walker w;
  w.line = line;
  w.want = record;
  w.out = &fields;
  w.walk(layout.nodes());
  if (w.bad) return false;
  // Too few slashes leave the walk short of the wanted record: with one slash, asking for record 2
  // stops at 1.
  if (w.record != record) return false;
  // Nothing may follow the layout's last column on the record read.
  if (w.col < line.size() &&
      line.substr(w.col).find_first_not_of(' ') != std::string_view::npos)
    return false;
  return true;
}

}  // namespace suite
