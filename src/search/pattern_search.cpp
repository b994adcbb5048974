#include "search/pattern_search.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "alignment/next_best.h"
#include "corpus/melodic_sequence.h"
#include "search/text_search.h"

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

MelodicPatternSteps PatternSteps(const SearchState& state) {
    MelodicPatternSteps out;
    if (!state.MelodicPattern.empty()) {
        out.steps = state.MelodicPattern;
        return out;
    }
    out.steps = corpus::MelodicSteps(state.SearchPattern);
    for (std::size_t k = 0; k < state.SearchPattern.size(); ++k) {
        out.noteNeumes.insert(out.noteNeumes.end(), state.SearchPattern[k].Notes.size(),
                              static_cast<corpus::Long>(k + 1));
    }
    return out;
}

bool FromTemplatesWithoutPitches(const std::vector<corpus::NeumeRecord>& pattern) {
    return std::all_of(pattern.begin(), pattern.end(), [](const corpus::NeumeRecord& neume) {
        return neume.Position == 0 &&
               std::all_of(neume.Notes.begin(), neume.Notes.end(), [](const corpus::NoteRecord& n) {
                   return corpus::PitchDegree(n.Letter) < 0;
               });
    });
}

namespace {

// Each place where the words stand, as a match of the neumes under it.
void MatchWordsAlone(SearchState& state, int c, const corpus::ChantRecord& chant,
                     const std::vector<NoteRange>& places) {
    const auto chantIndex = static_cast<std::size_t>(c - 1);
    const auto& noteNeumes = chant.MelodySeq.NoteNeumes;
    for (const NoteRange& notes : places) {
        if (notes.first > notes.last || static_cast<std::size_t>(notes.last) > noteNeumes.size()) {
            continue;  // words without notes (or a chant not derived)
        }
        alignment::AlignmentPairs pairs;
        for (std::int32_t d = noteNeumes[static_cast<std::size_t>(notes.last - 1)];
             d >= noteNeumes[static_cast<std::size_t>(notes.first - 1)]; --d) {
            pairs.push_back({0, d});
        }
        state.ChantMatches[chantIndex].push_back(std::move(pairs));
        state.MatchScores[chantIndex].push_back(0);
        state.MatchNotes[chantIndex].push_back(notes);
    }
    state.MatchFound[chantIndex] = !state.ChantMatches[chantIndex].empty();
}

// Whether the notes lie under one of the places where the words stand.
bool UnderWords(const std::vector<NoteRange>& places, const NoteRange& notes) {
    return std::any_of(places.begin(), places.end(), [&](const NoteRange& p) {
        return p.first <= notes.first && notes.last <= p.last;
    });
}

// A match as it is kept: its pairs of neumes and the notes it holds.
using KeptMatch = std::pair<alignment::AlignmentPairs, NoteRange>;

// Replaces the matches of chant c, in order, by what `keep` makes of each (nothing: the
// match is dropped), with their scores and notes.
template <typename Keep>
void RemakeMatches(SearchState& state, int c, Keep keep) {
    const auto chantIndex = static_cast<std::size_t>(c - 1);
    std::vector<alignment::AlignmentPairs> matches;
    std::vector<double> scores;
    std::vector<NoteRange> notes;
    for (std::size_t k = 0; k < state.ChantMatches[chantIndex].size(); ++k) {
        if (std::optional<KeptMatch> kept = keep(state.ChantMatches[chantIndex][k])) {
            matches.push_back(std::move(kept->first));
            scores.push_back(state.MatchScores[chantIndex][k]);
            notes.push_back(kept->second);
        }
    }
    state.MatchFound[chantIndex] = !matches.empty();
    state.ChantMatches[chantIndex] = std::move(matches);
    state.MatchScores[chantIndex] = std::move(scores);
    state.MatchNotes[chantIndex] = std::move(notes);
}

// Turns the step matches SearchChant left for chant c into matches of neumes with
// their notes, keeping only those under the words when places is given.
void MapMelodicMatches(SearchState& state, int c, const corpus::ChantRecord& chant,
                       const MelodicPatternSteps& pattern,
                       const std::optional<std::vector<NoteRange>>& places) {
    RemakeMatches(
        state, c, [&](const alignment::AlignmentPairs& steps) -> std::optional<KeptMatch> {
            const NoteRange range = NotesOfStepsB(steps);
            if (places && !UnderWords(*places, range)) {
                return std::nullopt;
            }
            return KeptMatch{
                NeumePairsOfSteps(steps, {pattern.noteNeumes, 0}, {chant.MelodySeq.NoteNeumes, 0}),
                range};
        });
}

// Keeps the neume matches of chant c whose notes lie under the words.
void KeepMatchesUnderWords(SearchState& state, int c, const corpus::ChantRecord& chant,
                           const std::vector<NoteRange>& places) {
    const std::vector<NoteRange> neumeNotes = NotesOfNeumes(chant);
    RemakeMatches(state, c, [&](alignment::AlignmentPairs& match) -> std::optional<KeptMatch> {
        const NoteRange range = NotesOfNeumePairsB(match, neumeNotes);
        if (range.first == 0 || !UnderWords(places, range)) {
            return std::nullopt;
        }
        return KeptMatch{std::move(match), range};
    });
}

}  // namespace

bool SearchSelectedChants(SearchState& state, const corpus::Corpus& corpus,
                          const parameters::MatchingParameters& p, int findCutoff,
                          bool matchPhrases, const Progress& progress, KeptChants kept) {
    SearchRequest request;
    request.findCutoff = findCutoff;
    request.matchPhrases = matchPhrases;
    request.kept = kept;
    return SearchSelectedChants(state, corpus, p, request, progress);
}

bool SearchSelectedChants(SearchState& state, const corpus::Corpus& corpus,
                          const parameters::MatchingParameters& neumeWeights,
                          const SearchRequest& request, const Progress& progress) {
    // The results are built apart and replace the old ones only when the search ends.
    SearchState next;
    const auto chants = static_cast<std::size_t>(corpus.ChantCount());
    next.MatchFound.assign(chants, false);
    next.ChantMatches.assign(chants, {});
    next.MatchScores.assign(chants, {});
    next.SearchedChants.assign(chants, {});
    next.MatchNotes.assign(chants, {});

    const bool melody = request.basis == Basis::Melody;
    const parameters::MatchingParameters& p =
        melody && request.melody != nullptr ? *request.melody : neumeWeights;
    const MelodicPatternSteps melodic = melody ? PatternSteps(state) : MelodicPatternSteps{};
    std::vector<std::int32_t> pattern;
    if (melody) {
        pattern = melodic.steps;
    } else {
        pattern.reserve(state.SearchPattern.size());
        for (const corpus::NeumeRecord& neume : state.SearchPattern) {
            pattern.push_back(neume.TypeIndex);
        }
    }
    const std::vector<std::string> words = SearchWords(request.text);
    const bool wordsAlone = !words.empty() && pattern.empty();
    const alignment::Scoring scoring(p.SimilarityMatrix, p.InsertionCosts, p.n);
    const float base = PatternBase(pattern, scoring);
    const ChantSearch search{scoring, SearchCutoff(request.findCutoff, base), request.matchPhrases};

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
        std::optional<std::vector<NoteRange>> places;
        if (!words.empty()) {
            places = NotesUnderWords(chant, words);
            if (places->empty()) {
                continue;  // the words are not in this chant
            }
        }
        bool found = false;
        if (wordsAlone) {
            MatchWordsAlone(next, c, chant, *places);
            found = next.MatchFound[static_cast<std::size_t>(c - 1)];
        } else if (melody) {
            found = SearchChant(next, engine, search, pattern, chant.MelodySeq.Steps, c,
                                MelodicPhraseEnds(chant, request.matchPhrases));
            if (found) {
                MapMelodicMatches(next, c, chant, melodic, places);
                found = next.MatchFound[static_cast<std::size_t>(c - 1)];
            }
        } else {
            found = SearchChant(next, engine, search, pattern, chant.NeumeSeq.TypeIndexes, c,
                                PhraseEnds(chant, request.matchPhrases));
            if (found && places) {
                KeepMatchesUnderWords(next, c, chant, *places);
                found = next.MatchFound[static_cast<std::size_t>(c - 1)];
            } else if (found) {
                const std::vector<NoteRange> neumeNotes = NotesOfNeumes(chant);
                for (const alignment::AlignmentPairs& match :
                     next.ChantMatches[static_cast<std::size_t>(c - 1)]) {
                    next.MatchNotes[static_cast<std::size_t>(c - 1)].push_back(
                        NotesOfNeumePairsB(match, neumeNotes));
                }
            }
        }
        if (found) {
            next.SearchedChants[static_cast<std::size_t>(c - 1)] = KeepSearchedChant(
                chant, next.ChantMatches[static_cast<std::size_t>(c - 1)], request.kept);
            anyFound = true;
        }
    }
    progress.Report(kSearchPhase, chants, chants);
    state.MatchFound = std::move(next.MatchFound);
    state.ChantMatches = std::move(next.ChantMatches);
    state.MatchScores = std::move(next.MatchScores);
    state.SearchedChants = std::move(next.SearchedChants);
    state.SearchedBasis = request.basis;
    state.MatchNotes = std::move(next.MatchNotes);
    state.NotesShown = melody || !words.empty();
    state.PatternBase = base;
    return anyFound;
}

}  // namespace tesselo::search
