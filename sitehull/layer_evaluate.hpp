#pragma once
// A point layer evaluated year by year with the programs' core and rules,
// as its site file would be: the sites in their order, then every year from
// the first to the last, each with its fires in site order.
#include "sitehull/evaluate.hpp"
#include "sitehull/point_layer.hpp"

namespace sitehull {

// Hands the sites, then every year, to `sink`. Throws LayerError for a year
// that cannot be evaluated (a total area of 0 gives no share).
void EvaluatePointLayer(const PointLayer& layer, const Rules& rules, YearSink& sink);

}  // namespace sitehull
