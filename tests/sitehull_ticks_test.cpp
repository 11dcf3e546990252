// Axis ticks: round steps that cover the largest value, whole steps for
// counts, thousands grouped in their labels; the label step and the
// spacing that keeps labels apart however the candidates fall.
#include <gtest/gtest.h>

#include "sitehull/ticks.hpp"

namespace {

using sitehull::AxisLabel;

TEST(SitehullTicks, CoverTheLargestValueInRoundSteps) {
  struct Case {
    double largest;
    bool whole;
    double step, top;
    int decimals;
  };
  for (const Case& c : {Case{0, false, 0.2, 1, 1}, Case{1, false, 0.2, 1, 1}, Case{12063.4, false, 2500, 12500, 0},
                        Case{12, true, 5, 15, 0}, Case{1, true, 1, 1, 0}, Case{3, true, 1, 3, 0},
                        Case{0.037, false, 0.01, 0.04, 2}, Case{0.6, false, 0.2, 0.6, 1},
                        Case{1.2, false, 0.25, 1.25, 2}, Case{90000, false, 20000, 100000, 0}}) {
    const auto ticks = sitehull::NiceTicks(c.largest, c.whole);
    EXPECT_DOUBLE_EQ(ticks.step, c.step) << c.largest;
    EXPECT_NEAR(ticks.top, c.top, 1e-9) << c.largest;
    EXPECT_EQ(ticks.decimals, c.decimals) << c.largest;
    EXPECT_GE(ticks.top, c.largest);
    EXPECT_LE(ticks.values.size(), 7u);
  }
}

TEST(SitehullTicks, GroupThousands) {
  EXPECT_EQ(sitehull::GroupedText(0, 0), "0");
  EXPECT_EQ(sitehull::GroupedText(999, 0), "999");
  EXPECT_EQ(sitehull::GroupedText(12500.5, 1), "12,500.5");
  EXPECT_EQ(sitehull::GroupedText(1234567, 0), "1,234,567");
  EXPECT_EQ(sitehull::GroupedText(-1234, 0), "-1,234");
}

TEST(SitehullTicks, LabelStepLeavesRoomForTheWidest) {
  EXPECT_EQ(sitehull::LabelStep(40, 28, 8), 1u);
  EXPECT_EQ(sitehull::LabelStep(10, 28, 8), 5u);
  EXPECT_EQ(sitehull::LabelStep(0.12, 28, 8), 500u);
}

TEST(SitehullTicks, SpacedLabelsNeverOverlap) {
  // Candidates closer than their widths, one past the right end.
  const std::vector<AxisLabel> candidates = {{0, 10, 20}, {1, 25, 20}, {2, 45, 20}, {3, 52, 20}, {4, 95, 20}};
  const auto kept = sitehull::SpacedLabels(candidates, 4, 0, 100);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].record, 0u);
  EXPECT_EQ(kept[1].record, 2u);
}

}  // namespace
