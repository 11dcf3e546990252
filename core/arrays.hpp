#pragma once
// The fixed storage of a run: 1-based arrays of fixed capacity whose every
// access is checked, so no index can reach outside them (error 9).
#include <array>
#include <span>
#include <string>

#include "textio/arith/arith.hpp"
#include "textio/run/runerror.hpp"

namespace core {

using textio::INTEGER;
using textio::SINGLE;

// A site or hull vertex: x grows to the right, y upward.
struct Point {
  SINGLE x = 0;
  SINGLE y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A site as its text reads before it is stored: each coordinate the
// nearest double to the decimal written (what GIS tools read), of which the
// stored SINGLE is the rounding.
struct WrittenPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const WrittenPoint&, const WrittenPoint&) = default;
};

template <class T, int Capacity>
class Array1 {
 public:
  static constexpr int kCapacity = Capacity;

  T& operator()(int index) {
    if (index < 1 || index > Capacity) textio::RunError(textio::err::kSubscriptOutOfRange);
    return items_[index - 1];
  }
  const T& operator()(int index) const {
    if (index < 1 || index > Capacity) textio::RunError(textio::err::kSubscriptOutOfRange);
    return items_[index - 1];
  }
  void Fill(const T& value) { items_.fill(value); }

  // All Capacity slots, slot 1 first: for the general forms of the core,
  // which take their capacity from the span's length.
  std::span<T> Span() { return items_; }
  std::span<const T> Span() const { return items_; }

 private:
  std::array<T, Capacity> items_{};
};

using PointArray = Array1<Point, 100>;         // Sites, Work
using ArgArray = Array1<std::string, 20>;      // Args
using WrittenArray = Array1<WrittenPoint, 100>;  // the sites as written

}  // namespace core
