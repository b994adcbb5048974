#include "search/pattern_search.h"

#include "alignment/next_best.h"

namespace tesselo::search {

std::vector<bool> PhraseEnds(const corpus::ChantRecord& chant, bool matchPhrases) {
    const std::size_t n = chant.NeumeSeq.size();
    std::vector<bool> ends(n + 2, false);
    if (!matchPhrases) {
        return ends;
    }
    std::size_t s = 0;
    for (std::size_t j = 0; j < chant.VerseRecords.size(); ++j) {
        const corpus::VerseRecord& record = chant.VerseRecords[j];
        if (j > 0 && record.NewPhrase) {
            ends[s + 1] = true;
        }
        s += record.Neumes.size();
    }
    ends[n + 1] = true;
    return ends;
}

float PatternBase(std::span<const std::int32_t> pattern, const alignment::Scoring& scoring) {
    float base = 0;
    for (const std::int32_t type : pattern) {
        base = static_cast<float>(static_cast<double>(base) + scoring.Cost(scoring.Index(type)));
    }
    return base;
}

float SearchCutoff(int findCutoff, float base) {
    return static_cast<float>(static_cast<double>(findCutoff) / 100.0 * static_cast<double>(base));
}

bool SearchChant(SearchState& state, alignment::AlignmentEngine& engine, const ChantSearch& search,
                 std::span<const std::int32_t> pattern, std::span<const std::int32_t> sequence,
                 int c, const std::vector<bool>& phraseEnds) {
    const auto chant = static_cast<std::size_t>(c - 1);
    state.MatchFound[chant] = false;
    state.ChantMatches[chant].clear();
    state.MatchScores[chant].clear();
    const std::size_t n = sequence.size();
    if (n == 0 || pattern.empty()) {
        return false;  // nothing to align with
    }
    alignment::NextBestAlignments alignments(engine, pattern, sequence, search.scoring,
                                             alignment::AlignmentMode::FreeEnd,
                                             alignment::MaskRule::BarMaskedColumns);
    if (search.cutoff > static_cast<float>(alignments.Score())) {
        return false;
    }
    std::vector<alignment::AlignmentPairs> matches;
    std::vector<double> scores;
    do {
        if (!alignments.HasAlignedPair()) {
            break;  // such an alignment holds no chant neume to report
        }
        // The flags are indexed by the position after the alignment's last chant neume.
        if (!search.matchPhrases ||
            phraseEnds[static_cast<std::size_t>(alignments.Best().endB) + 1]) {
            matches.push_back(alignments.Pairs());
            scores.push_back(alignments.Score());
            if (matches.size() == n) {
                break;  // room for one match per chant neume
            }
        }
    } while (alignments.Next() && alignments.Score() > 0 &&
             static_cast<float>(alignments.Score()) >= search.cutoff);

    if (matches.empty()) {
        return false;
    }
    state.MatchFound[chant] = true;
    state.ChantMatches[chant] = std::move(matches);
    state.MatchScores[chant] = std::move(scores);
    return true;
}

bool SearchSelectedChants(SearchState& state, const corpus::Corpus& corpus,
                          const parameters::MatchingParameters& p, int findCutoff,
                          bool matchPhrases, const Progress& progress, KeptChants kept) {
    // The results are built apart and replace the old ones only when the search ends.
    SearchState next;
    const auto chants = static_cast<std::size_t>(corpus.ChantCount());
    next.MatchFound.assign(chants, false);
    next.ChantMatches.assign(chants, {});
    next.MatchScores.assign(chants, {});
    next.SearchedChants.assign(chants, {});

    std::vector<std::int32_t> pattern;
    pattern.reserve(state.SearchPattern.size());
    for (const corpus::NeumeRecord& neume : state.SearchPattern) {
        pattern.push_back(neume.TypeIndex);
    }
    const alignment::Scoring scoring(p.SimilarityMatrix, p.InsertionCosts, p.n);
    const float base = PatternBase(pattern, scoring);
    const ChantSearch search{scoring, SearchCutoff(findCutoff, base), matchPhrases};

    alignment::AlignmentEngine engine;
    bool anyFound = false;
    for (int c = 1; c <= corpus.ChantCount(); ++c) {
        progress.Report(kSearchPhase, static_cast<std::size_t>(c - 1), chants);
        if (progress.Cancelled()) {
            return false;
        }
        if (!corpus.IsSelected(c)) {
            continue;
        }
        const corpus::ChantRecord& chant = corpus.Chant(c);
        if (SearchChant(next, engine, search, pattern, chant.NeumeSeq.TypeIndexes, c,
                        PhraseEnds(chant, matchPhrases))) {
            next.SearchedChants[static_cast<std::size_t>(c - 1)] =
                KeepSearchedChant(chant, next.ChantMatches[static_cast<std::size_t>(c - 1)], kept);
            anyFound = true;
        }
    }
    progress.Report(kSearchPhase, chants, chants);
    state.MatchFound = std::move(next.MatchFound);
    state.ChantMatches = std::move(next.ChantMatches);
    state.MatchScores = std::move(next.MatchScores);
    state.SearchedChants = std::move(next.SearchedChants);
    state.PatternBase = base;
    return anyFound;
}

}  // namespace tesselo::search
