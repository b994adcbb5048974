#pragma once

#include <memory>
#include <string>
#include <vector>

#include "alignment/aligned_pair.h"
#include "common/panel_settings.h"
#include "corpus/records.h"
#include "search/melodic_matches.h"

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

// What a search keeps of a chant with matches: its full name and the neumes its matches
// aligned, in chant order, which the match report and the match lists draw from; and,
// where the report's links open the chant (the window), the whole chant as searched.
// The command line keeps no whole chants: a search over a large corpus would otherwise
// hold most of it twice.
struct SearchedChant {
    std::string FullName;
    std::vector<MatchedNeume> neumes;
    // Shared rather than held in place, so that the entries of chants without matches
    // (most of a large corpus) stay small.
    std::shared_ptr<const corpus::ChantRecord> whole;
    // The kept neume at chant position d; nullptr when no match aligned it.
    const MatchedNeume* Neume(int d) const;
    // Equal when they keep equal texts, neumes and chants.
    bool operator==(const SearchedChant& other) const;
};

// Whether a search keeps the whole chants with matches besides their matched neumes.
enum class KeptChants { Whole, MatchedNeumes };

// What a search keeps of a chant for its matches: each chant neume that a match aligns
// once, in chant order, and with KeptChants::Whole a copy of the chant.
SearchedChant KeepSearchedChant(const corpus::ChantRecord& chant,
                                const std::vector<alignment::AlignmentPairs>& matches,
                                KeptChants kept);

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
    // SearchedChants[c - 1]: what the report needs of chant c as it was searched, kept
    // for the chants with matches only (the others stay empty). The match report draws
    // from these, so that chants loaded, emptied or reordered after the search cannot
    // mislead it.
    std::vector<SearchedChant> SearchedChants;

    // The Melody basis: the steps searched for when given as notes (tesselo-cli search
    // --melody); when empty, a Melody search takes the steps of the SearchPattern.
    std::vector<std::int32_t> MelodicPattern;
    // What the last search aligned, and for each match the notes it holds
    // (MatchNotes[c - 1][k] for match k + 1 of chant c; on Neumes those of the neumes
    // matched, {0, 0} where they have none). NotesShown: a Melody or text search, whose
    // report lines, text output and CSV give the notes (a Neumes search's JSON alone).
    Basis SearchedBasis = Basis::Neumes;
    std::vector<std::vector<NoteRange>> MatchNotes;
    bool NotesShown = false;
};

}  // namespace tesselo::search
