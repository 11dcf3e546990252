#pragma once
// Random site sets built to show where values are rounded: map magnitudes
// with fractions (state-plane feet such as 6123456.75, UTM metres such as
// 4512345.5), spreads from centimetres to hundreds of kilometres, points
// nearly on one line, repeated sites, level rows (ties of the wrap), pairs
// at the distance where a two-site year meets its minimum, and rare sets too
// large or too small for the arithmetic (overflow, subnormal operands).
//
// A coordinate is made as the text a site file would hold; its value is what
// a program stores for that text (the nearest double, then the nearest
// SINGLE), found by the C library, not by the production parser.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

struct Coordinate {
  std::string text;
  float value = 0;
};

struct Site {
  Coordinate x;
  Coordinate y;
};

class RandomSites {
 public:
  explicit RandomSites(std::uint64_t seed) : rng_(seed) {}

  // A number of sites: mostly few, now and then up to the 99 that fit.
  int Count() {
    const int kind = Uniform(0, 19);
    if (kind < 9) return Uniform(0, 3);
    if (kind < 18) return Uniform(4, 12);
    return Uniform(13, 99);
  }

  // Where the sites of a set lie, how far apart, and how their text is
  // written: `decimals` fraction digits, or exponent form when negative.
  struct Frame {
    double x, y;
    double spread;
    int decimals;
  };

  // Frames of real maps: state-plane feet, UTM metres, a local grid.
  Frame StatePlaneFeet(double spread) { return {Real(1e6, 7e6), Real(1e5, 2e6), spread, Uniform(0, 2)}; }
  Frame UtmMetres(double spread) { return {Real(2e5, 8e5), Real(3e6, 6e6), spread, Uniform(0, 2)}; }
  Frame LocalGrid(double spread) { return {Real(-1, 1) * 1e3, Real(-1, 1) * 1e3, spread, Uniform(0, 3)}; }

  // A frame of any kind, now and then one beyond what the arithmetic holds.
  Frame AnyFrame() {
    const double spread = std::pow(10.0, Real(-2, 5.5));
    switch (Uniform(0, 19)) {
      case 0:  // beyond what the shoelace's SINGLE sums can hold
        return {Real(-1, 1) * 1e19, Real(-1, 1) * 1e19, std::pow(10.0, Real(17, 19.5)), -1};
      case 1:  // next to the smallest normal SINGLE: subnormal differences
        return {Real(0, 4) * 1e-38, Real(0, 4) * 1e-38, 1e-38, -1};
      case 2: case 3: case 4: case 5: case 6: case 7:
        return StatePlaneFeet(spread);
      case 8: case 9: case 10: case 11: case 12: case 13:
        return UtmMetres(spread);
      default:
        return LocalGrid(spread);
    }
  }

  // n sites of one random kind.
  std::vector<Site> Sites(int n) { return Sites(n, AnyFrame()); }

  // n sites in `frame`, in one random shape.
  std::vector<Site> Sites(int n, const Frame& frame) {
    std::vector<Site> sites;
    const int shape = Uniform(0, 9);
    const double angle = Real(0, 2 * M_PI);
    for (int i = 0; i < n; ++i) {
      if (i > 0 && Uniform(0, 9) == 0) {  // a repeated site
        sites.push_back(sites[static_cast<std::size_t>(Uniform(0, i - 1))]);
        continue;
      }
      double dx = 0, dy = 0;
      if (shape <= 4) {  // a cloud
        dx = Real(-1, 1) * frame.spread;
        dy = Real(-1, 1) * frame.spread;
      } else if (shape <= 6) {  // nearly one line
        const double along = Real(-1, 1) * frame.spread;
        const double off = Real(-1, 1) * frame.spread * std::pow(10.0, -Real(3, 9));
        dx = along * std::cos(angle) - off * std::sin(angle);
        dy = along * std::sin(angle) + off * std::cos(angle);
      } else if (shape == 7) {  // level rows and columns: ties of the wrap
        dx = Uniform(-3, 3) * frame.spread / 3;
        dy = Uniform(-3, 3) * frame.spread / 3;
      } else if (shape == 8 && i == 1) {  // a pair at a minimum's distance
        const double d = kThresholds[Uniform(0, 2)] * (1 + Real(-1e-6, 1e-6));
        dx = d * std::cos(angle);
        dy = d * std::sin(angle);
      } else {  // on a circle
        const double a = Real(0, 2 * M_PI);
        dx = frame.spread * std::cos(a);
        dy = frame.spread * std::sin(a);
      }
      sites.push_back({Make(frame.x + dx, frame), Make(frame.y + dy, frame)});
    }
    return sites;
  }

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng_); }

 private:
  // Distances at which a two-site year meets its minimum: acres from feet,
  // hectares from metres, hectares from feet.
  static constexpr double kThresholds[] = {13865.4, 318.31, 3426.2};

  static Coordinate Make(double v, const Frame& frame) {
    char text[64];
    if (frame.decimals < 0) {
      std::snprintf(text, sizeof text, "%.6E", v);
    } else {
      std::snprintf(text, sizeof text, "%.*f", frame.decimals, v);
    }
    return {text, static_cast<float>(std::strtod(text, nullptr))};
  }

  std::mt19937_64 rng_;
};

// How many random cases a test runs: `fallback`, or the number in the
// environment variable `name` for a longer run by hand.
inline long CaseCount(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text ? std::max(1L, std::atol(text)) : fallback;
}

}  // namespace testing_support
