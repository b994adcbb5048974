/*
 * Detects unsaved weights by writing the grids' values into a copy of the tables and comparing
 * both tables with the snapshot in Saved.
 */
#include "parameters/unsaved_weights.h"

#include "parameters/parameter_grids.h"

namespace tesselo::parameters {

void MarkWeightsSaved(MatchingParameters& p) { p.Saved = {p.InsertionCosts, p.SimilarityMatrix}; }

bool WeightsUnsaved(const MatchingParameters& p) {
    MatchingParameters current = p;  // the grids are only read
    CopyGridsIntoTables(current);
    return current.InsertionCosts != p.Saved.InsertionCosts ||
           current.SimilarityMatrix != p.Saved.SimilarityMatrix;
}

}  // namespace tesselo::parameters
