#include "sitehull/sitelabels.hpp"

#include <cmath>
#include <unordered_map>

#include "sitehull/svgmarkup.hpp"

namespace sitehull {
namespace {

// The boxes already taken, found by the cells of a grid they touch, so that
// thousands of sites are placed in about linear time.
class BoxGrid {
 public:
  explicit BoxGrid(double cell) : cell_(cell) {}

  void Add(const Box& box) {
    boxes_.push_back(box);
    ForCells(box, [&](long long key) { cells_[key].push_back(boxes_.size() - 1); });
  }
  bool Free(const Box& box) const {
    bool free = true;
    ForCells(box, [&](long long key) {
      const auto found = cells_.find(key);
      if (!free || found == cells_.end()) return;
      for (const std::size_t i : found->second) {
        if (boxes_[i].Overlaps(box)) {
          free = false;
          return;
        }
      }
    });
    return free;
  }

 private:
  template <class Visit>
  void ForCells(const Box& box, Visit visit) const {
    const long long x0 = static_cast<long long>(std::floor(box.left / cell_));
    const long long x1 = static_cast<long long>(std::floor(box.right / cell_));
    const long long y0 = static_cast<long long>(std::floor(box.top / cell_));
    const long long y1 = static_cast<long long>(std::floor(box.bottom / cell_));
    for (long long x = x0; x <= x1; ++x) {
      for (long long y = y0; y <= y1; ++y) visit(x * 1000003 + y);
    }
  }

  double cell_;
  std::vector<Box> boxes_;
  std::unordered_map<long long, std::vector<std::size_t>> cells_;
};

// The places tried for a label, in order: the eight beside its dot (right
// and above first, as a reader expects), then rings further off.
struct Offset {
  double dx, dy;  // of the box's centre from the dot, in label heights
  bool leader;
};

std::vector<Offset> Offsets() {
  std::vector<Offset> offsets;
  constexpr double kNear[8][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};
  for (const auto& near : kNear) offsets.push_back({near[0], near[1], false});
  for (const double ring : {2.2, 3.4}) {
    for (int step = 0; step < 16; ++step) {
      const double angle = step * 3.14159265358979 / 8;
      offsets.push_back({ring * std::cos(angle) * 1.6, ring * std::sin(angle), true});
    }
  }
  return offsets;
}

bool Inside(const Box& box, const Box& frame) {
  return box.left >= frame.left && box.right <= frame.right && box.top >= frame.top && box.bottom <= frame.bottom;
}

}  // namespace

std::vector<SiteLabel> PlaceSiteNumbers(const std::vector<MapDot>& dots, double radius, double size, const Box& frame,
                                        const std::vector<Box>& keep_clear) {
  static const std::vector<Offset> kOffsets = Offsets();
  BoxGrid taken(size * 3);
  for (const Box& box : keep_clear) taken.Add(box);
  for (const MapDot& dot : dots) taken.Add(Box{dot.x - radius, dot.y - radius, dot.x + radius, dot.y + radius});
  std::vector<SiteLabel> labels(dots.size());
  const double height = size * 0.8;  // digits' height above the baseline, with a little room
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const double width = TextWidth(std::to_string(i + 1), size);
    const MapDot& dot = dots[i];
    for (const Offset& offset : kOffsets) {
      // Beside the dot the box's edge keeps clear of it; further off its
      // centre lies on the ring.
      const double cx = dot.x + offset.dx * (offset.leader ? height : (width / 2 + radius + 1));
      const double cy = dot.y + offset.dy * (offset.leader ? height : (height / 2 + radius + 1));
      const Box box{cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
      if (!Inside(box, frame) || !taken.Free(box)) continue;
      taken.Add(box);
      labels[i] = SiteLabel{true, offset.leader, box.left, box.bottom - size * 0.05, box};
      break;
    }
  }
  return labels;
}

}  // namespace sitehull
