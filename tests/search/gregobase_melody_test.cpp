// The Melody search on the GregoBase Graduale (../shared/data), held to an interval
// finder of its own that reads the GABC scores (pitches in semitones and staff
// positions under the clefs) without the chants' records; skipped when the data is
// absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>

#include "common/text_decoding.h"
#include "corpus/chant_structure.h"
#include "corpus/gabc_score.h"
#include "corpus/melodic_sequence.h"
#include "search/pattern_search.h"
#include "testing/graduale.h"
#include "testing/test_paths.h"

namespace tesselo::search {
namespace {

namespace gabc = corpus::gabc;

// A chant as the finder sees it: its phrases, each the interval names between its
// notes, and the chant's number (1-based) of each phrase's first note.
struct FinderChant {
    std::vector<std::vector<std::string>> phrases;
    std::vector<int> firstNotes;
    int notes = 0;
};

// The interval between two notes at the detail the chants' pitch names and relative
// positions hold: unison, semitone and tone by their semitones, a leap by its
// diatonic size (a third "3" to an octave or more "8").
std::string IntervalName(int semitones, int diatonic) {
    const std::string sign = semitones > 0 ? "+" : "-";
    switch (std::abs(semitones)) {
        case 0:
            return "=";
        case 1:
            return ".5" + sign;
        case 2:
            return sign;
        default:
            return sign + std::to_string(std::min(std::abs(diatonic) + 1, 8));
    }
}

FinderChant Find(const std::string& file) {
    const std::string text = tesselo::testing::ReadAll(file);
    const gabc::Score score = gabc::ParseScore(DecodeFileText(text), file);
    FinderChant chant;
    char clefLetter = 'c';
    int clefLine = 4;
    bool havePrevious = false;
    int previousSemitone = 0;
    int previousDiatonic = 0;
    int note = 0;
    bool phraseOpen = false;  // the next note opens a phrase
    const auto open = [&] { phraseOpen = true; };
    for (const gabc::Syllable& syllable : score.syllables) {
        if (syllable.verseSign) {
            open();
        }
        for (const gabc::Element& element : syllable.elements) {
            if (const auto* clef = std::get_if<gabc::Clef>(&element)) {
                clefLetter = clef->letter;
                clefLine = clef->staffLine;
            } else if (const auto* bar = std::get_if<gabc::Bar>(&element)) {
                if (bar->kind == gabc::BarKind::Minor || bar->kind == gabc::BarKind::Maior ||
                    bar->kind == gabc::BarKind::Finalis) {
                    open();
                }
            } else {
                for (const gabc::Note& n : std::get<gabc::Neume>(element).notes) {
                    ++note;
                    const int place = n.position == 'p' ? 14 : n.position - 'a';
                    const int diatonic = place - (2 * clefLine + 1) + (clefLetter == 'f' ? 3 : 0);
                    if (!havePrevious || phraseOpen) {
                        chant.phrases.emplace_back();
                        chant.firstNotes.push_back(note);
                    } else {
                        chant.phrases.back().push_back(IntervalName(n.semitone - previousSemitone,
                                                                    diatonic - previousDiatonic));
                    }
                    havePrevious = true;
                    phraseOpen = false;
                    previousSemitone = n.semitone;
                    previousDiatonic = diatonic;
                }
            }
        }
    }
    chant.notes = note;
    return chant;
}

// Every place of the formula within a phrase, as its notes (first, last), in order.
std::vector<NoteRange> Occurrences(const FinderChant& chant, const std::vector<std::string>& f) {
    std::vector<NoteRange> found;
    for (std::size_t p = 0; p < chant.phrases.size(); ++p) {
        const auto& steps = chant.phrases[p];
        for (std::size_t i = 0; i + f.size() <= steps.size(); ++i) {
            if (std::equal(f.begin(), f.end(), steps.begin() + static_cast<std::ptrdiff_t>(i))) {
                const int first = chant.firstNotes[p] + static_cast<int>(i);
                found.push_back({first, first + static_cast<int>(f.size())});
            }
        }
    }
    return found;
}

struct Formula {
    std::string name;
    std::vector<std::string> steps;
};

// Twelve formulas from the chants themselves: the intonations (first steps of the
// first phrase) and the cadences (last steps of the last phrase) of chants spread
// over the book.
std::vector<Formula> Formulas(const std::vector<FinderChant>& chants) {
    std::vector<Formula> formulas;
    for (std::size_t c = 0; c < chants.size() && formulas.size() < 12; c += 31) {
        const auto& first = chants[c].phrases.front();
        const auto& last = chants[c].phrases.back();
        const std::size_t n = 5 + formulas.size() % 3;  // 5 to 7 steps
        const bool intonation = formulas.size() % 2 == 0;
        const auto& phrase = intonation ? first : last;
        if (phrase.size() < n) {
            continue;
        }
        const auto from =
            intonation ? phrase.begin() : phrase.end() - static_cast<std::ptrdiff_t>(n);
        formulas.push_back(
            {(intonation ? "intonation of chant " : "cadence of chant ") + std::to_string(c + 1),
             {from, from + static_cast<std::ptrdiff_t>(n)}});
    }
    return formulas;
}

SearchState SearchFor(const Workspace& ws, const Formula& formula, int cutoff) {
    SearchState state;
    for (const std::string& name : formula.steps) {
        state.MelodicPattern.push_back(corpus::StepSymbolOf(name));
    }
    state.PatternDefined = true;
    corpus::Corpus corpus = ws.corpus;
    corpus::BuildMelodicSequences(corpus.Chants);
    corpus.Selected.assign(corpus.Chants.size(), true);
    SearchRequest request;
    request.findCutoff = cutoff;
    request.basis = Basis::Melody;
    request.melody = &ws.melody;
    SearchSelectedChants(state, corpus, ws.parameters, request);
    return state;
}

TEST(GradualeMelody, AtCutoff100EveryOccurrenceOfAFormulaIsFoundAndNoOtherPlace) {
    const Workspace* graduale = tesselo::testing::Graduale();
    if (graduale == nullptr) {
        GTEST_SKIP() << "../shared/data is absent";
    }
    std::vector<FinderChant> chants;
    for (const std::string& file : tesselo::testing::GradualeFiles()) {
        chants.push_back(Find(file));
    }
    ASSERT_EQ(chants.size(), graduale->corpus.Chants.size());
    for (std::size_t c = 0; c < chants.size(); ++c) {
        ASSERT_EQ(static_cast<std::size_t>(chants[c].notes),
                  graduale->corpus.Chants[c].NoteSeq.size())
            << "the finder reads the notes the chant holds, chant " << c + 1;
    }
    const std::vector<Formula> formulas = Formulas(chants);
    ASSERT_EQ(formulas.size(), 12u);
    for (const Formula& formula : formulas) {
        const SearchState exact = SearchFor(*graduale, formula, 100);
        int occurrences = 0;
        int groups = 0;
        int matches = 0;
        for (std::size_t c = 0; c < chants.size(); ++c) {
            const std::vector<NoteRange> places = Occurrences(chants[c], formula.steps);
            const std::vector<NoteRange> found =
                exact.MatchFound[c] ? exact.MatchNotes[c] : std::vector<NoteRange>{};
            occurrences += static_cast<int>(places.size());
            matches += static_cast<int>(found.size());
            for (const NoteRange& m : found) {
                EXPECT_NE(std::find(places.begin(), places.end(), m), places.end())
                    << formula.name << ": chant " << c + 1 << " notes " << m.first << "-" << m.last
                    << " are no occurrence";
            }
            // Occurrences that overlap count once: each run of them holds a match.
            for (std::size_t i = 0; i < places.size();) {
                std::size_t j = i + 1;
                while (j < places.size() && places[j].first < places[j - 1].last) {
                    ++j;
                }
                ++groups;
                EXPECT_TRUE(std::any_of(places.begin() + static_cast<std::ptrdiff_t>(i),
                                        places.begin() + static_cast<std::ptrdiff_t>(j),
                                        [&](const NoteRange& p) {
                                            return std::find(found.begin(), found.end(), p) !=
                                                   found.end();
                                        }))
                    << formula.name << ": chant " << c + 1 << " notes " << places[i].first << "-"
                    << places[i].last << " not found";
                i = j;
            }
        }
        std::string steps;
        for (const std::string& s : formula.steps) {
            steps += " " + s;
        }
        std::cout << formula.name << " (" << steps.substr(1) << "): " << occurrences
                  << " occurrences in " << groups << " places, " << matches << " matches\n";
        EXPECT_GT(groups, 0) << formula.name << " stands in its own chant";

        // A lower cutoff keeps the exact matches first and adds variants, best first.
        const SearchState loose = SearchFor(*graduale, formula, 80);
        int added = 0;
        for (std::size_t c = 0; c < chants.size(); ++c) {
            const auto& tight = exact.ChantMatches[c];
            const auto& more = loose.ChantMatches[c];
            ASSERT_GE(more.size(), tight.size());
            EXPECT_TRUE(std::equal(tight.begin(), tight.end(), more.begin())) << formula.name;
            EXPECT_TRUE(std::is_sorted(loose.MatchScores[c].rbegin(), loose.MatchScores[c].rend()))
                << formula.name << ": chant " << c + 1;
            for (std::size_t k = tight.size(); k < more.size(); ++k) {
                EXPECT_LT(loose.MatchScores[c][k], 2.0 * static_cast<double>(formula.steps.size()));
                ++added;
            }
        }
        std::cout << "  at cutoff 80: " << added << " variants more\n";
    }
}

}  // namespace
}  // namespace tesselo::search
