// The overview's site numbers: beside their sites when there is room,
// aside with a leader when not, left out when the sites crowd; never two
// overlapping, never one on a site or outside the map, at thousands of
// sites too.
#include <gtest/gtest.h>

#include <random>

#include "sitehull/sitelabels.hpp"

namespace {

using sitehull::Box;
using sitehull::MapDot;
using sitehull::PlaceSiteNumbers;

constexpr Box kFrame{0, 0, 800, 500};
constexpr double kRadius = 3, kSize = 10;

void ExpectApart(const std::vector<MapDot>& dots, const std::vector<sitehull::SiteLabel>& labels) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i].placed) continue;
    const Box& box = labels[i].box;
    EXPECT_TRUE(box.left >= kFrame.left && box.right <= kFrame.right && box.top >= kFrame.top &&
                box.bottom <= kFrame.bottom)
        << i;
    for (std::size_t j = 0; j < labels.size(); ++j) {
      if (j > i && labels[j].placed) {
        EXPECT_FALSE(box.Overlaps(labels[j].box)) << i << " and " << j;
      }
      const Box dot{dots[j].x - kRadius, dots[j].y - kRadius, dots[j].x + kRadius, dots[j].y + kRadius};
      EXPECT_FALSE(box.Overlaps(dot)) << "number " << i + 1 << " on site " << j + 1;
    }
  }
}

TEST(SitehullSiteLabels, SparseSitesGetTheirNumbersBeside) {
  const std::vector<MapDot> dots = {{100, 100}, {300, 100}, {500, 300}, {700, 450}, {790, 10}};
  const auto labels = PlaceSiteNumbers(dots, kRadius, kSize, kFrame);
  ExpectApart(dots, labels);
  for (const auto& label : labels) {
    EXPECT_TRUE(label.placed);
    EXPECT_FALSE(label.leader);
  }
}

TEST(SitehullSiteLabels, CrowdedSitesMoveAsideOrAreLeftOut) {
  // Four tight clusters of 25 (all numbered, some aside), and 5,000 sites
  // at random (more than the map has room for).
  for (const int count : {100, 5000}) {
    std::mt19937 random(static_cast<unsigned>(count));
    std::normal_distribution<double> near(0, 6);
    std::uniform_real_distribution<double> x(0, 800), y(0, 500);
    std::vector<MapDot> dots;
    for (int i = 0; i < count; ++i) {
      if (count == 100) {
        dots.push_back({200 + 400 * (i % 2) + near(random), 150 + 200 * (i / 2 % 2) + near(random)});
      } else {
        dots.push_back({x(random), y(random)});
      }
    }
    const auto labels = PlaceSiteNumbers(dots, kRadius, kSize, kFrame);
    ExpectApart(dots, labels);
    std::size_t placed = 0, leaders = 0;
    for (const auto& label : labels) {
      placed += label.placed;
      leaders += label.leader;
    }
    EXPECT_GT(leaders, 0u) << count;
    if (count == 5000) {
      EXPECT_LT(placed, labels.size());
    }
    EXPECT_GT(placed, count == 100 ? 90u : 50u) << count;
  }
}

}  // namespace

namespace {

// A box to keep clear (the scale bar) takes no number, even the place a
// number would take first.
TEST(SitehullSiteLabels, KeepClearOfTheScaleBar) {
  const std::vector<MapDot> dots = {{100, 100}, {130, 95}};
  const Box bar{95, 80, 200, 97};
  const auto labels = PlaceSiteNumbers(dots, kRadius, kSize, kFrame, {bar});
  for (const auto& label : labels) {
    ASSERT_TRUE(label.placed);
    EXPECT_FALSE(label.box.Overlaps(bar));
  }
}

}  // namespace
