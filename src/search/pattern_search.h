#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "alignment/engine.h"
#include "alignment/scoring.h"
#include "common/progress.h"
#include "corpus/records.h"
#include "parameters/matching_parameters.h"
#include "search/search_state.h"

namespace tesselo::search {

// Aligns the SearchPattern of the state with every selected chant of the corpus and
// keeps, per chant, the alignments whose score reaches findCutoff percent of the
// pattern's own insertion costs (and, with matchPhrases, that end a phrase). Replaces
// the results of the last search: one entry per chant of the corpus, with what `kept`
// says of every chant that has matches (KeepSearchedChant). Returns whether any chant has matches.
// Reports its progress in chants under kSearchPhase; a cancel stops it before the next chant and
// leaves the results of the last search as they were (it then returns false).
bool SearchSelectedChants(SearchState& state, const corpus::Corpus& corpus,
                          const parameters::MatchingParameters& parameters, int findCutoff,
                          bool matchPhrases, const Progress& progress = {},
                          KeptChants kept = KeptChants::Whole);

// What one search asks for besides the pattern.
struct SearchRequest {
    int findCutoff = 15;
    bool matchPhrases = false;
    // Melody aligns the pattern's steps with each chant's MelodySeq under the melodic
    // weights, and gives each match as the chant neumes that hold its notes. Melody and
    // a text read the MelodySeq, which the caller builds (corpus::BuildMelodicSequences).
    Basis basis = Basis::Neumes;
    const parameters::MatchingParameters* melody = nullptr;  // the melodic weights
    // Words the matches must lie under; alone (no pattern), each place where the
    // words stand is a match of score 0.
    std::string text;
    // What the results keep of the chants with matches.
    KeptChants kept = KeptChants::Whole;
};

// The same search on either basis, with or without a text. The state's pattern is
// SearchPattern (or MelodicPattern on Melody); a text search needs none.
bool SearchSelectedChants(SearchState& state, const corpus::Corpus& corpus,
                          const parameters::MatchingParameters& parameters,
                          const SearchRequest& request, const Progress& progress = {});

// The steps a Melody search looks for, and for each of their notes the 1-based
// pattern neume that holds it (empty for steps given as notes).
struct MelodicPatternSteps {
    std::vector<std::int32_t> steps;
    std::vector<corpus::Long> noteNeumes;
};
MelodicPatternSteps PatternSteps(const SearchState& state);
// Whether a pattern is made of catalogue templates (the pattern editor's neumes, at
// Position 0) whose notes have no pitch names: their relative positions are the
// type's generic outline, not a melody.
bool FromTemplatesWithoutPitches(const std::vector<corpus::NeumeRecord>& pattern);

inline constexpr std::string_view kSearchPhase = "search";

// The phrase-end flags of a chant, indexed 1..N + 1 (entry 0 unused): entry p is true
// when a match ending at chant position p - 1 ends a phrase. All false unless
// matchPhrases; then true at the first position of every record after the first one
// that opens a phrase, and at N + 1.
std::vector<bool> PhraseEnds(const corpus::ChantRecord& chant, bool matchPhrases);

// 100 % of a search: the pattern's insertion costs summed in single precision (a type
// the catalogue lacks costs nothing).
float PatternBase(std::span<const std::int32_t> pattern, const alignment::Scoring& scoring);
// FindCutoff percent of the base, in single precision.
float SearchCutoff(int findCutoff, float base);

// What SearchChant needs besides the sequences, fixed for one search.
struct ChantSearch {
    const alignment::Scoring& scoring;
    float cutoff;
    bool matchPhrases;
};

// Searches chant c: alignments best first while the score is positive and reaches
// the cutoff, at most one match per chant neume. An alignment without an aligned
// pair ends the passes and is never a match. Sets MatchFound(c), and ChantMatches(c)
// with MatchScores(c) when matches were found; the state's tables must already
// cover chant c. Returns whether matches were found.
bool SearchChant(SearchState& state, alignment::AlignmentEngine& engine, const ChantSearch& search,
                 std::span<const std::int32_t> pattern, std::span<const std::int32_t> sequence,
                 int c, const std::vector<bool>& phraseEnds);

}  // namespace tesselo::search
