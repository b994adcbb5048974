/*
 * Places a note on a scale of seven steps to the octave, counted from the step of the note before:
 * by pitch degree and direction, or by a guessed distance when there is no pitch name.
 */
#include "corpus/relative_steps.h"

#include <cstdlib>
#include <initializer_list>

namespace tesselo::corpus {
namespace {

// Rounds down for a negative a as well, given a positive b: -1 by 7 gives -1, where plain division
// gives 0 and would put steps below 0 in the wrong octave.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

bool RelposRises(int relpos) {
    return relpos == kRelposUp || relpos == kRelposUpUnsure || relpos == kRelposUpLeap ||
           relpos == kRelposUpSemitone;
}

bool RelposFalls(int relpos) {
    return relpos == kRelposDown || relpos == kRelposDownUnsure || relpos == kRelposDownLeap ||
           relpos == kRelposDownSemitone;
}

int DiatonicStepFrom(int from, int degree, int relpos) {
    const int sameOctave = FloorDiv(from, 7) * 7 + degree;
    if (RelposRises(relpos)) {
        // The step must lie strictly above: with degree 0, from 6 gives 7, but from 7 gives 14, a
        // whole octave up.
        return sameOctave > from ? sameOctave : sameOctave + 7;
    }
    if (RelposFalls(relpos)) {
        return sameOctave < from ? sameOctave : sameOctave - 7;
    }
    // "=" names the same step; an unknown step takes the nearest, ties going up.
    int best = sameOctave;
    // The nearest step may lie in a neighbouring octave: from 6 with degree 0, step 0 is six away
    // and step 7 only one, so 7 wins.
    for (const int candidate : {sameOctave - 7, sameOctave + 7}) {
        const int d = candidate - from;
        const int bestD = best - from;
        if (std::abs(d) < std::abs(bestD) || (std::abs(d) == std::abs(bestD) && d > 0)) {
            best = candidate;
        }
    }
    return best;
}

int GuessedDiatonicSteps(int relpos) {
    switch (relpos) {
        case kRelposUp:
        case kRelposUpUnsure:
        case kRelposUpSemitone:
            return 1;
        case kRelposDown:
        case kRelposDownUnsure:
        case kRelposDownSemitone:
            return -1;
        case kRelposUpLeap:
            return 2;
        case kRelposDownLeap:
            return -2;
        default:
            return 0;
    }
}

}  // namespace tesselo::corpus
