/*
 * Works out the numbers along a chart's axis: round tick values, their text with thousands
 * separators, and which labels fit without crowding. The functions share no state. NiceTicks
 * returns the decimals its step needs, in the form GroupedText takes them.
 */
#include "sitehull/ticks.hpp"

#include <cmath>

#include "sitehull/floattext.hpp"

namespace sitehull {

ValueTicks NiceTicks(double largest, bool whole) {
  // Written as a negation so that NaN is caught along with zero and negatives, for which log10
  // below has no use.
  if (!(largest > 0)) largest = 1;
  // The smallest round step that covers the range in at most five steps.
  const double rough = largest / 5;
  int exponent = static_cast<int>(std::floor(std::log10(rough)));
  double step = 0;
  int decimals = 0;
  // For a largest value of 37, rough is 7.4: 1, 2, 2.5 and 5 are too small, so the next power
  // gives a step of 10 and ticks from 0 to 40.
  for (;; ++exponent) {
    const double power = std::pow(10.0, exponent);
    for (const double mantissa : {1.0, 2.0, 2.5, 5.0}) {
      const double candidate = mantissa * power;
      if (whole && candidate < 1) continue;
      if (whole && mantissa == 2.5 && exponent == 0) continue;
      if (candidate * (1 + 1e-9) >= rough) {
        step = candidate;
        // A mantissa of 2.5 needs one more digit: 0.25 has exponent -1 and gets 2 decimals, while
        // 25 gets none.
        decimals = std::max(0, -exponent + (mantissa == 2.5 ? 1 : 0));
        break;
      }
    }
    if (step > 0) break;
  }
  ValueTicks ticks{step, 0, decimals, {}};
  // The small allowance keeps a rounding error in the quotient from adding a tick.
  const int count = static_cast<int>(std::ceil(largest / step - 1e-9));
  for (int i = 0; i <= count; ++i) ticks.values.push_back(i * step);
  ticks.top = ticks.values.back();
  return ticks;
}

std::string GroupedText(double value, int decimals) {
  std::string text = FixedText(value, decimals);
  const std::size_t sign = text[0] == '-' ? 1 : 0;
  std::size_t end = text.find('.');
  if (end == std::string::npos) end = text.size();
  // Works from the right, so an insertion never shifts the places still to come: -1234.5 becomes
  // -1,234.5.
  for (std::size_t at = end; at > sign + 3; at -= 3) text.insert(at - 3, ",");
  return text;
}

std::size_t LabelStep(double pitch, double widest, double gap) {
  for (std::size_t power = 1;; power *= 10) {
    for (const std::size_t mantissa : {1, 2, 5}) {
      // With a pitch of 8, a widest label of 30 and a gap of 4, steps 1 and 2 fall short of 34 and
      // 5 gives 40.
      const std::size_t step = mantissa * power;
      if (static_cast<double>(step) * pitch >= widest + gap) return step;
    }
    if (power > std::size_t{1} << 60) return power;
  }
}

std::vector<AxisLabel> SpacedLabels(const std::vector<AxisLabel>& candidates, double gap, double left, double right) {
  std::vector<AxisLabel> kept;
  double free_from = left;
  for (const AxisLabel& label : candidates) {
    const double start = label.centre - label.width / 2, end = label.centre + label.width / 2;
    // Candidates must run from left to right, and the earlier of two that collide wins. A skipped
    // label takes up no room.
    if (start < free_from || end > right) continue;
    kept.push_back(label);
    free_from = end + gap;
  }
  return kept;
}

}  // namespace sitehull
