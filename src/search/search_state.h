#pragma once

#include <vector>

#include "alignment/aligned_pair.h"
#include "common/panel_settings.h"
#include "corpus/records.h"
#include "search/melodic_matches.h"

namespace tesselo::search {

// The search pattern and the results of the last search.
struct SearchState {
    std::vector<corpus::NeumeRecord> SearchPattern;  // SearchPattern[k - 1] is pattern neume k
    bool PatternDefined = false;
    // One entry per chant of the last search (MatchFound[c - 1] for chant c).
    std::vector<bool> MatchFound;
    // ChantMatches[c - 1]: the matches of chant c in the order found; each match the
    // pairs (pattern position, chant position) from the alignment's end back to its start.
    std::vector<std::vector<alignment::AlignmentPairs>> ChantMatches;
    // MatchScores[c - 1][k]: the alignment score of match k + 1 of chant c.
    std::vector<std::vector<double>> MatchScores;
    // 100 % of the last search: the pattern's insertion costs under the weights it ran
    // with, so that a match's percentage does not follow later edits of the weights.
    double PatternBase = 0;
    // SearchedChants[c - 1]: chant c as it was searched, kept for the chants with
    // matches only (the others stay empty). The match report draws from these, so
    // that chants loaded, emptied or reordered after the search cannot mislead it.
    std::vector<corpus::ChantRecord> SearchedChants;

    // The Melody basis: the steps searched for when given as notes (tesselo-cli search
    // --melody); when empty, a Melody search takes the steps of the SearchPattern.
    std::vector<std::int32_t> MelodicPattern;
    // What the last search aligned, and for each match of a Melody or text search the
    // notes it holds (MatchNotes[c - 1][k] for match k + 1 of chant c; empty on Neumes).
    Basis SearchedBasis = Basis::Neumes;
    std::vector<std::vector<NoteRange>> MatchNotes;
};

}  // namespace tesselo::search
