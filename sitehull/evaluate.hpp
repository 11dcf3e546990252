#pragma once
// The year evaluation between a source and a sink: the total of all sites,
// then every year record in the input's order with the programs' own core
// and rules (the legacy value), handed to the sink as it goes.
#include "sitehull/rules.hpp"
#include "sitehull/sink.hpp"
#include "sitehull/source.hpp"

namespace sitehull {

// Evaluates what `source` gives with `rules` into `sink`, then ends the
// sink; with `true_hull`, the true hull beside each legacy one (without it
// the exact values stay 0: for measuring what the true hull costs). Throws SiteFileError for an input that the programs could not
// report (its own faults, as the source finds them; a total area beyond the
// float range; a year with no share because the total is 0).
void EvaluateYears(SiteSource& source, const Rules& rules, YearSink& sink, bool true_hull = true);

}  // namespace sitehull
