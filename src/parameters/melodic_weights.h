#pragma once

#include <string>
#include <vector>

#include "corpus/records.h"
#include "parameters/matching_parameters.h"

namespace tesselo::parameters {

// The bundled melodic weights in the ProgramFolder, read at start-up.
inline constexpr const char* kDefaultMelodicWeightsFile = "melody.csv";

// The melodic weights are matching parameters over the melodic step symbols
// (corpus::kMelodicStepNames) in place of neume types, kept in a file of the
// parameter file's layout and number format.

// The names of the steps, the rows and columns of the melodic tables.
std::vector<std::string> MelodicStepNames();

// Every insertion cost kDefaultStepCost, and the similarities derived from them.
inline constexpr double kDefaultStepCost = 2;
void FillMelodicDefaults(MatchingParameters& weights);

// The similarities derived from the insertion costs held (c(r), c(c) the two steps'
// costs): a step with itself scores its cost; two steps of one direction whose sizes
// are neighbours (a semitone and a tone, a tone and a third, ...; unison and a
// semitone) half the smaller cost; a step of unknown size (or a leap of unknown size)
// with a step of its direction that it may stand for, the same half; a step of unknown
// direction with any interval 0; two other steps of one direction minus a quarter of
// the sum; steps of opposite directions, and the phrase boundary with any other step,
// minus the sum.
void DeriveMelodicSimilarities(MatchingParameters& weights);

}  // namespace tesselo::parameters
