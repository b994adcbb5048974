#pragma once

#include "parameters/matching_parameters.h"

namespace tesselo::parameters {

// The tables as they now are become the weights last read or saved.
void MarkWeightsSaved(MatchingParameters& parameters);

// Whether the weights differ from those last read or saved: the grids' values when a
// grid data source exists (edits not yet taken back count), the tables otherwise. A
// cell whose mirror differs counts as the grid would save it (the upper one).
bool WeightsUnsaved(const MatchingParameters& parameters);

}  // namespace tesselo::parameters
