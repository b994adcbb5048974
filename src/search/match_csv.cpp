#include "search/match_csv.h"

#include <algorithm>

#include "alignment/scoring.h"
#include "common/number_format.h"
#include "common/trim.h"
#include "corpus/csv_rows.h"
#include "search/pattern_search.h"

namespace tesselo::search {
namespace {

std::string Number(double value) { return std::string(Trim(FormatFileNumber(value))); }

}  // namespace

std::string MatchCsv(const SearchState& state, const parameters::MatchingParameters& p) {
    std::vector<std::int32_t> pattern;
    for (const corpus::NeumeRecord& neume : state.SearchPattern) {
        pattern.push_back(neume.TypeIndex);
    }
    const alignment::Scoring scoring(p.SimilarityMatrix, p.InsertionCosts, p.n);
    // The base the search kept, so that the percentages are those of the report even when
    // the weights have changed since; the neume weights' own only for a state without one.
    const double base = state.PatternBase > 0 || state.SearchedBasis == Basis::Melody
                            ? state.PatternBase
                            : PatternBase(pattern, scoring);
    // A Melody or text search gives the notes of each match too.
    const bool withNotes = state.NotesShown;
    std::string text = std::string("chant,FullName,first,last,score,percentage") +
                       (withNotes ? ",first note,last note" : "") + "\r\n";
    const std::size_t chants = std::min({state.MatchFound.size(), state.ChantMatches.size(),
                                         state.MatchScores.size(), state.SearchedChants.size()});
    for (std::size_t c = 0; c < chants; ++c) {
        if (!state.MatchFound[c]) {
            continue;
        }
        for (std::size_t k = 0; k < state.ChantMatches[c].size(); ++k) {
            const alignment::AlignmentPairs& pairs = state.ChantMatches[c][k];
            std::int32_t first = 0;
            std::int32_t last = 0;
            for (const alignment::AlignedPair& pair : pairs) {  // from the end back
                if (pair.b != 0) {
                    first = pair.b;
                    last = last == 0 ? pair.b : last;
                }
            }
            const double score = k < state.MatchScores[c].size() ? state.MatchScores[c][k] : 0.0;
            text += std::to_string(c + 1) + "," +
                    corpus::CsvQuoted(state.SearchedChants[c].FullName) + "," +
                    std::to_string(first) + "," + std::to_string(last) + "," + Number(score) + "," +
                    (base > 0 ? Number(score / base * 100.0) : std::string());
            if (withNotes) {
                const bool known = c < state.MatchNotes.size() && k < state.MatchNotes[c].size();
                text += known ? "," + std::to_string(state.MatchNotes[c][k].first) + "," +
                                    std::to_string(state.MatchNotes[c][k].last)
                              : std::string(",,");
            }
            text += "\r\n";
        }
    }
    return text;
}

}  // namespace tesselo::search
