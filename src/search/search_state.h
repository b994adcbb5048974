#pragma once

#include <string>
#include <vector>

#include "alignment/aligned_pair.h"
#include "corpus/records.h"

namespace tesselo::search {

// A chant neume that a match aligned, as it was searched: its position d in the chant,
// its verse record r and place e within it, the record's label and the neume itself.
struct MatchedNeume {
    int d = 0;
    int r = 0;
    int e = 0;
    std::string label;
    corpus::NeumeRecord neume;
    bool operator==(const MatchedNeume&) const = default;
};

// What the match report and the match lists keep of a chant with matches: its full
// name and the neumes its matches aligned, in chant order, rather than a copy of the
// whole chant (a search over a large corpus would otherwise hold it twice).
struct SearchedChant {
    std::string FullName;
    std::vector<MatchedNeume> neumes;
    // The kept neume at chant position d; nullptr when no match aligned it.
    const MatchedNeume* Neume(int d) const;
    bool operator==(const SearchedChant&) const = default;
};

// What a search keeps of a chant for its matches: each chant neume that a match aligns
// once, in chant order.
SearchedChant KeepMatchedNeumes(const corpus::ChantRecord& chant,
                                const std::vector<alignment::AlignmentPairs>& matches);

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
    // SearchedChants[c - 1]: what the report needs of chant c as it was searched, kept
    // for the chants with matches only (the others stay empty). The match report draws
    // from these, so that chants loaded, emptied or reordered after the search cannot
    // mislead it.
    std::vector<SearchedChant> SearchedChants;
};

}  // namespace tesselo::search
