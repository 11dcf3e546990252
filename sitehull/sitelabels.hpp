#pragma once
// Where the overview map writes its site numbers so that no two overlap and
// none covers a site: beside the site where there is room, a little further
// off with a leader line back to it where there is not, and left out where
// the sites crowd too closely for either.
#include <cstddef>
#include <string>
#include <vector>

namespace sitehull {

// A site's dot on the map, in pixels.
struct MapDot {
  double x, y;
};

// A box on the map: left, top, right, bottom, in pixels.
struct Box {
  double left, top, right, bottom;
  bool Overlaps(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};

struct SiteLabel {
  bool placed = false;
  bool leader = false;  // drawn away from its site, with a line back to it
  double x = 0, y = 0;  // the text's start on its baseline
  Box box{};            // the text's box
};

// Places the number i + 1 of every dot (dots of `radius`, numbers in a font
// of `size`) inside `frame`, clear of the boxes in `keep_clear` (the scale
// bar).
std::vector<SiteLabel> PlaceSiteNumbers(const std::vector<MapDot>& dots, double radius, double size, const Box& frame,
                                        const std::vector<Box>& keep_clear = {});

}  // namespace sitehull
