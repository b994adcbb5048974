#include "parameters/melodic_weights.h"

#include <algorithm>
#include <cstdlib>

#include "corpus/melodic_sequence.h"

namespace tesselo::parameters {
namespace {

using corpus::StepDirection;
using corpus::StepSize;

bool Sized(int step) { return StepSize(step) >= 0; }

// Whether a step of unknown size (an unsure step or a leap) may stand for another
// step of its direction.
bool MayStandFor(int unsure, int other) {
    if (StepDirection(other) != StepDirection(unsure)) {
        return false;
    }
    if (unsure == corpus::kStepUpUnsure || unsure == corpus::kStepDownUnsure) {
        return true;  // any step of the direction, leaps included
    }
    // A leap: a third or more, or a leap of unknown size
    return Sized(other) ? StepSize(other) >= 3
                        : other == corpus::kStepUpLeap || other == corpus::kStepDownLeap;
}

double Similarity(int r, int c, double costR, double costC) {
    const double half = std::min(costR, costC) / 2;
    const double sum = costR + costC;
    if (r == c) {
        return costR;
    }
    if (r == corpus::kStepPhrase || c == corpus::kStepPhrase) {
        return -sum;
    }
    if (r == corpus::kStepUnknown || c == corpus::kStepUnknown) {
        return 0;
    }
    if (Sized(r) && Sized(c)) {
        const int dr = StepDirection(r);
        const int dc = StepDirection(c);
        if (dr != 0 && dc != 0 && dr != dc) {
            return -sum;
        }
        // Unison stands between the two semitones.
        return std::abs(StepSize(r) - StepSize(c)) == 1 ? half : dr == dc ? -sum / 4 : -sum;
    }
    const int unsure = Sized(r) ? c : r;
    const int other = Sized(r) ? r : c;
    if (MayStandFor(unsure, other) || (!Sized(other) && MayStandFor(other, unsure))) {
        return half;
    }
    return StepDirection(r) == StepDirection(c) ? -sum / 4 : -sum;
}

}  // namespace

std::vector<std::string> MelodicStepNames() {
    return {corpus::kMelodicStepNames.begin(), corpus::kMelodicStepNames.end()};
}

void FillMelodicDefaults(MatchingParameters& weights) {
    weights.Resize(corpus::kMelodicStepCount);
    for (int k = 1; k <= weights.n; ++k) {
        weights.Cost(k) = kDefaultStepCost;
    }
    DeriveMelodicSimilarities(weights);
}

void DeriveMelodicSimilarities(MatchingParameters& weights) {
    for (int r = 1; r <= weights.n; ++r) {
        for (int c = 1; c <= weights.n; ++c) {
            weights.Sim(r, c) = Similarity(r, c, weights.Cost(r), weights.Cost(c));
        }
    }
}

}  // namespace tesselo::parameters
