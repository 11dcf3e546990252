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
// the exact values stay 0: for measuring what the true hull costs). A year
// whose share cannot be formed (a total of 0) has none, which is told once
// to `findings`. Throws SiteFileError for an input that the programs could
// not report (its own faults, as the source finds them; a total area
// beyond the float range).
class Findings;
void EvaluateYears(SiteSource& source, const Rules& rules, YearSink& sink, Findings* findings = nullptr,
                   bool true_hull = true);

}  // namespace sitehull
