#pragma once
// The ticks of a chart's axes: round values for a value axis, and which
// year records of a time axis get a label so that no two labels touch.
#include <cstddef>
#include <string>
#include <vector>

namespace sitehull {

// A value axis from 0 to `top` in steps of `step` (1, 2, 2.5 or 5 times a
// power of ten; whole numbers only when asked), with the decimals its
// labels need.
struct ValueTicks {
  double step;
  double top;
  int decimals;
  std::vector<double> values;  // 0, step, ... top
};

// About four to six ticks that cover 0 to `largest` (a `largest` of 0 or
// less gets the axis 0 to 1).
ValueTicks NiceTicks(double largest, bool whole);

// `value` with `decimals` places and its thousands grouped: 12,500.5.
std::string GroupedText(double value, int decimals);

// A label's place on a time axis: its centre and width in pixels.
struct AxisLabel {
  std::size_t record;  // which record it names
  double centre;
  double width;
};

// The step between labelled records (1, 2, 5, 10, 20, ... records) so that
// labels `widest` pixels wide, at `pitch` pixels a record, stand at least
// `gap` apart.
std::size_t LabelStep(double pitch, double widest, double gap);

// Keeps, in order, each label that stands at least `gap` from the one kept
// before it and lies within [left, right]: no two kept labels overlap,
// however the candidates fall.
std::vector<AxisLabel> SpacedLabels(const std::vector<AxisLabel>& candidates, double gap, double left, double right);

}  // namespace sitehull
