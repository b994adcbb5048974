#pragma once

#include "corpus/records.h"
#include "parameters/matching_parameters.h"

namespace tesselo::parameters {

inline constexpr const char* kNonSymmetricMessage = "non symmetric similarities - top ones used";

// Makes a new grid data source from the current tables; it becomes the current one
// (parameters.DataSource). The parameters window does this when it is loaded.
void CreateParameterDataSource(MatchingParameters& parameters,
                               const corpus::NeumeCatalogue& catalogue,
                               const corpus::Corpus& corpus);

// The same for the melodic weights, whose rows and columns are the step names.
void CreateMelodicDataSource(MatchingParameters& weights, const corpus::Corpus& corpus);

// Copies the grid tables back into the tables. The upper triangle with the diagonal
// wins: (r, c) and (c, r) both take the grid's (r, c) for c >= r. Returns false when a
// mirror cell differed. Does nothing (and returns true) while no data source exists.
bool CopyGridsIntoTables(MatchingParameters& parameters);

}  // namespace tesselo::parameters
