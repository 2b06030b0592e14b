#pragma once
// One-based arrays with checked indices. The procedures index their per-angle and table arrays
// from 1, as the physics write-ups do; an index outside the array stops the program at once with
// the array's bounds instead of overrunning memory.
#include <array>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void array_index_fault(long i, long lo, long hi) {
  std::fflush(stdout);
  std::fprintf(stderr, "array index %ld outside %ld..%ld\n", i, lo, hi);
  std::abort();
}

// A view of n consecutive elements, indexed 1..n (used to hand part of an array to a procedure).
template <class T>
struct Span1 {
  T* p = nullptr;
  int n = 0;
  T& operator()(int i) const {
    if (i < 1 || i > n) array_index_fault(i, 1, n);
    return p[i - 1];
  }
  int size() const { return n; }
};

template <class T, int N>
struct Arr1 {
  std::array<T, N> a{};
  T& operator()(int i) {
    if (i < 1 || i > N) array_index_fault(i, 1, N);
    return a[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    if (i < 1 || i > N) array_index_fault(i, 1, N);
    return a[static_cast<std::size_t>(i - 1)];
  }
  static constexpr int size() { return N; }
  Span1<T> span(int n = N) {
    if (n < 0 || n > N) array_index_fault(n, 0, N);
    return Span1<T>{a.data(), n};
  }
  void fill(const T& v) { a.fill(v); }
};

// Two-dimensional, indexed (first, second) from 1, as the tables are written.
template <class T, int N1, int N2>
struct Arr2 {
  std::array<T, static_cast<std::size_t>(N1) * N2> a{};
  T& operator()(int i, int j) {
    check(i, j);
    return a[static_cast<std::size_t>(i - 1) * N2 + static_cast<std::size_t>(j - 1)];
  }
  const T& operator()(int i, int j) const {
    check(i, j);
    return a[static_cast<std::size_t>(i - 1) * N2 + static_cast<std::size_t>(j - 1)];
  }
  static void check(int i, int j) {
    if (i < 1 || i > N1) array_index_fault(i, 1, N1);
    if (j < 1 || j > N2) array_index_fault(j, 1, N2);
  }
  void fill(const T& v) { a.fill(v); }
};
