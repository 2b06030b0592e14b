#pragma once
// Fortran-style record layouts for every line the programs write.
//
// A layout is written as the Fortran format it stands for, so a call reads like the record it
// makes:
//   write_record(listing, "(' Projctl. energy of ',F9.6,' MeV')", e0);
//   write_record(std::cout, "(15X,' MONOENERGETIC NEUTRON PRODUCTION',/)");
// Edit descriptors: Iw[.m], Fw.d, Ew.d[Ee], Dw.d, Aw, A, nX, kP (1P/0P; in force until another P
// or the end of the record), '/', ':', quoted texts ('' for a quote), repeat counts on fields
// and parenthesised groups. Writing stops at the first data field that has no item left; items
// left over at the end of the layout start a new record at the last top-level group, as in
// Fortran. A value too wide for its field fills the field with asterisks. Every record ends
// with '\n'.
//
// The layout is a Layout (common/layout.h): a literal is parsed while compiling, so a mistyped
// one does not build; Layout::runtime(text) takes a layout made at run time. write_record and fstr
// also check a literal against their items while compiling (an I field needs an integer, an A
// field a text, F, E and D a number).
//
// List-directed records (write_list): one leading blank, then the items separated by one blank.
// Integers are written in full; reals with seven significant digits, in fixed point when
// 0.001 <= |x| < 1e7 (trailing zeros dropped, at least one decimal), otherwise as x.xxxxxxE+yy.
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/layout.h"

namespace suite {

struct FItem {
  enum Kind { Integer, Real, Text } kind;
  long long i = 0;
  double d = 0;
  std::string s;
  FItem(int v) : kind(Integer), i(v) {}
  FItem(long v) : kind(Integer), i(v) {}
  FItem(long long v) : kind(Integer), i(v) {}
  FItem(double v) : kind(Real), d(v) {}
  FItem(const char* v) : kind(Text), s(v) {}
  FItem(std::string v) : kind(Text), s(std::move(v)) {}
  FItem(std::string_view v) : kind(Text), s(v) {}
};

// The text of the records (each ending with '\n').
std::string format_records(Layout layout, const std::vector<FItem>& items);
// The records of items[0..n) appended to out.
void append_records(std::string& out, Layout layout, const FItem* items, std::size_t n);
// The records of items[0..n) written to out.
void write_records(std::ostream& out, Layout layout, const FItem* items, std::size_t n);

// The kind FItem gives an item of type T: the overloads of FItem's constructors, as tags.
template <layout::ItemKind K>
struct ItemTag {
  static constexpr layout::ItemKind kind = K;
};
ItemTag<layout::ItemKind::Integer> item_tag(int);
ItemTag<layout::ItemKind::Integer> item_tag(long);
ItemTag<layout::ItemKind::Integer> item_tag(long long);
ItemTag<layout::ItemKind::Real> item_tag(double);
ItemTag<layout::ItemKind::Text> item_tag(const char*);
ItemTag<layout::ItemKind::Text> item_tag(std::string);
ItemTag<layout::ItemKind::Text> item_tag(std::string_view);
template <class T>
inline constexpr layout::ItemKind item_kind = decltype(item_tag(std::declval<const T&>()))::kind;

// The layout of a write of items of types A...: a literal (or a constexpr pointer to one) is
// parsed and checked against the items while compiling; a Layout (a constant, or one made at
// run time) has its items checked when it is written.
template <class... A>
class WriteLayout {
 public:
  template <class S>
    requires std::is_convertible_v<const S&, const char*>
  consteval WriteLayout(const S& text) : layout_(text) {
    layout::check_items(layout_.text(), {item_kind<A>...});
  }
  constexpr WriteLayout(Layout layout) : layout_(layout) {}
  constexpr operator Layout() const { return layout_; }

 private:
  Layout layout_;
};
template <class... A>
using LayoutFor = WriteLayout<std::type_identity_t<A>...>;

template <class... A>
std::string fstr(LayoutFor<A...> layout, const A&... a) {
  const std::array<FItem, sizeof...(A)> items{FItem(a)...};
  std::string s;
  append_records(s, layout, items.data(), items.size());
  return s;
}
template <class... A>
void write_record(std::ostream& out, LayoutFor<A...> layout, const A&... a) {
  const std::array<FItem, sizeof...(A)> items{FItem(a)...};
  write_records(out, layout, items.data(), items.size());
}
inline void write_records(std::ostream& out, Layout layout,
                         const std::vector<FItem>& items) {
  write_records(out, layout, items.data(), items.size());
}

// One list-directed record (with its '\n').
std::string list_record(const std::vector<FItem>& items);
template <class... A>
void write_list(std::ostream& out, const A&... a) {
  out << list_record(std::vector<FItem>{FItem(a)...});
}

// Single fields, for tests and for the record builder.
std::string edit_i(long long v, int w, int m = -1);
std::string edit_f(double x, int w, int d, int scale = 0);
std::string edit_e(double x, int w, int d, int e = 0, int scale = 0, char letter = 'E');
std::string edit_a(std::string_view s, int w);
std::string list_real(double x);

}  // namespace suite
