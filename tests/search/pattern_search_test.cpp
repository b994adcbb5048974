#include "search/pattern_search.h"

#include <gtest/gtest.h>

#include <atomic>

#include "commands/search_commands.h"
#include "corpus/my_sss.h"
#include "notation/canvas_sizes.h"
#include "parameters/parameter_grids.h"
#include "search/match_csv.h"
#include "search/search_pattern.h"
#include "search_fixture.h"
#include "testing/scripted_ui.h"

namespace tesselo::search {
namespace {

using commands::kEnterPatternFirst;
using commands::kNoMatchesFound;
using commands::ReadSearchPattern;
using commands::SearchSelectedChants;

using alignment::AlignedPair;
using alignment::AlignmentPairs;
using notation::RecordingCanvas;
using testing::MakeChant;
using testing::MakeWorkspace;
using testing::Neumes;
using testing::Record;

// Types: 1 punctum (cost 1), 2 pes (2), 3 clivis (2), 4 torculus (3). An aligned pair
// of the same type scores its cost, of two types minus the sum of their costs; a
// neume left out costs its cost. The pattern "pes clivis torculus" has base 7.
//
// Alpha: pes clivis torculus | punctum punctum | pes clivis | punctum | punctum pes clivis
//   positions 1-3 (record A, a new phrase), 4-5 (B), 6-7 (C, new phrase), 8 (D),
//   9-11 (E, new phrase). Against the pattern: the exact occurrence 1-3 scores 7;
//   pes clivis at the chant's end (10-11) scores 4 with the torculus left out for free;
//   pes clivis at 6-7 followed by a punctum scores 4 - 3 = 1 with the torculus left out.
corpus::ChantRecord Alpha(bool dOpensPhrase = false) {
    return MakeChant("Alpha", {{"A", true, true, {2, 3, 4}},
                               {"B", false, false, {1, 1}},
                               {"C", false, true, {2, 3}},
                               {"D", false, dOpensPhrase, {1}},
                               {"E", false, true, {1, 2, 3}}});
}
// Nothing in Beta resembles the pattern: every alignment scores below 0.
corpus::ChantRecord Beta() { return MakeChant("Beta", {{"X", true, true, {1, 1, 1}}}); }
corpus::ChantRecord Empty() { return MakeChant("Empty", {{"X", true, true, {}}}); }
// Delta holds the pattern at 2-4.
corpus::ChantRecord Delta() { return MakeChant("Delta", {{"X", true, true, {1, 2, 3, 4, 1}}}); }
// Zeta has a neume of a type the catalogue lacks between pes and clivis.
corpus::ChantRecord Zeta() { return MakeChant("Zeta", {{"X", true, true, {2, 0, 3}}}); }

const AlignmentPairs kExact{{3, 3}, {2, 2}, {1, 1}};    // score 7, ends at 3
const AlignmentPairs kAtTheEnd{{2, 11}, {1, 10}};       // score 4, ends at 11
const AlignmentPairs kBeforeD{{3, 0}, {2, 7}, {1, 6}};  // score 1, ends at 7

struct Found {
    std::vector<AlignmentPairs> matches;
    std::vector<double> scores;
};

struct SearchRun {
    Workspace ws;
    tesselo::testing::ScriptedUi ui;
    RecordingCanvas report =
        RecordingCanvas::Window(notation::kTextReportWidth, notation::kTextReportHeight);

    explicit SearchRun(std::vector<corpus::ChantRecord> chants,
                       std::vector<int> pattern = {2, 3, 4})
        : ws(MakeWorkspace(std::move(chants))) {
        ws.search.SearchPattern = Neumes(pattern);
        ws.search.PatternDefined = true;
    }
    void Search(const PanelSettings& panel) { SearchSelectedChants(ws, ui, panel, report); }
    Found Of(int c) const {
        const auto k = static_cast<std::size_t>(c - 1);
        return {ws.search.ChantMatches.at(k), ws.search.MatchScores.at(k)};
    }
};

PanelSettings Panel(int cutoff, bool matchPhrases = false, std::vector<int> rows = {}) {
    PanelSettings panel;
    panel.FindCutoff = cutoff;
    panel.MatchPhrases = matchPhrases;
    panel.selectedRows = std::move(rows);
    return panel;
}

TEST(PatternSearch, TakesAlignmentsBestFirstWhileTheyReachTheCutoff) {
    struct Case {
        const char* name;
        std::vector<int> pattern;
        corpus::ChantRecord chant;
        int cutoff;
        bool matchPhrases;
        Found expected;
    };
    const Case cases[] = {
        {"cutoff 0 takes every positive alignment",
         {2, 3, 4},
         Alpha(),
         0,
         false,
         {{kExact, kAtTheEnd, kBeforeD}, {7, 4, 1}}},
        {"cutoff 15 (1.05) drops the score 1",
         {2, 3, 4},
         Alpha(),
         15,
         false,
         {{kExact, kAtTheEnd}, {7, 4}}},
        {"cutoff 57 (3.99) keeps the score 4",
         {2, 3, 4},
         Alpha(),
         57,
         false,
         {{kExact, kAtTheEnd}, {7, 4}}},
        {"cutoff 58 (4.06) drops it", {2, 3, 4}, Alpha(), 58, false, {{kExact}, {7}}},
        {"cutoff 100 takes the full score only", {2, 3, 4}, Alpha(), 100, false, {{kExact}, {7}}},
        {"an alignment ending on the chant's last neume ends a phrase",
         {2, 3, 4},
         Alpha(),
         0,
         true,
         {{kAtTheEnd}, {4}}},
        {"an alignment ending before a record that opens a phrase ends a phrase",
         {2, 3, 4},
         Alpha(true),
         0,
         true,
         {{kAtTheEnd, kBeforeD}, {4, 1}}},
        {"one match per chant neume",
         {1},
         Beta(),
         0,
         false,
         {{{{1, 1}}, {{1, 2}}, {{1, 3}}}, {1, 1, 1}}},
        {"a pattern neume of unknown type costs nothing to leave out",
         {2, 0, 3},
         Alpha(),
         100,
         false,
         {{{{3, 2}, {2, 0}, {1, 1}}, {{3, 7}, {2, 0}, {1, 6}}, {{3, 11}, {2, 0}, {1, 10}}},
          {4, 4, 4}}},
        {"a chant neume of unknown type costs nothing to leave out",
         {2, 3},
         Zeta(),
         100,
         false,
         {{{{2, 3}, {0, 2}, {1, 1}}}, {4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRun run({c.chant}, c.pattern);
        run.Search(Panel(c.cutoff, c.matchPhrases));
        EXPECT_EQ(run.ws.search.MatchFound, std::vector<bool>{true});
        EXPECT_EQ(run.Of(1).matches, c.expected.matches);
        EXPECT_EQ(run.Of(1).scores, c.expected.scores);
        EXPECT_TRUE(run.ui.messages.empty());
        EXPECT_TRUE(run.ws.menus.PrintMatches);
    }
}

TEST(PatternSearch, ChantsWithoutAMatch) {
    struct Case {
        const char* name;
        std::vector<int> pattern;
        corpus::ChantRecord chant;
        int cutoff;
        bool matchPhrases;
    };
    const Case cases[] = {
        // A search that recorded every alignment would record one that aligns nothing here.
        {"cutoff 0 and no alignment with an aligned pair scoring 0 or more",
         {2, 3, 4},
         Beta(),
         0,
         false},
        {"the best score falls short of the base at 100",
         {2, 3, 4},
         MakeChant("Near", {{"X", true, true, {2, 3, 1}}}),
         100,
         false},
        {"every alignment fails the phrase-end test", {2, 3, 4}, Alpha(), 100, true},
        {"an alignment ending before a record without NewPhrase",
         {2, 3},
         MakeChant("Mid", {{"A", true, true, {2, 3}}, {"B", false, false, {1}}}),
         0,
         true},
        {"a chant without neumes", {2, 3, 4}, Empty(), 0, false},
        {"a chant without verse records", {1}, MakeChant("None", {}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRun run({c.chant}, c.pattern);
        run.ws.menus.PrintMatches = true;
        run.Search(Panel(c.cutoff, c.matchPhrases));
        EXPECT_EQ(run.ws.search.MatchFound, std::vector<bool>{false});
        EXPECT_TRUE(run.Of(1).matches.empty());
        EXPECT_EQ(run.ui.MessageTexts(), std::vector<std::string>{kNoMatchesFound});
        EXPECT_FALSE(run.ws.menus.PrintMatches);
        EXPECT_TRUE(run.report.Items().empty());  // no report is written
    }
}

TEST(PatternSearch, PhraseEndFlags) {
    // Alpha's records hold 3, 2, 2, 1 and 3 neumes; C and E open phrases.
    std::vector<bool> expected(13, false);
    expected[6] = expected[9] = expected[12] = true;
    EXPECT_EQ(PhraseEnds(Alpha(), true), expected);
    expected[8] = true;  // D opens a phrase too
    EXPECT_EQ(PhraseEnds(Alpha(true), true), expected);
    EXPECT_EQ(PhraseEnds(Alpha(), false), std::vector<bool>(13, false));
    // The first record's NewPhrase never counts; an empty record opening a phrase
    // marks the position after the neumes before it.
    const auto chant =
        MakeChant("P", {{"A", true, true, {1}}, {"B", false, true, {}}, {"C", false, false, {1}}});
    EXPECT_EQ(PhraseEnds(chant, true), (std::vector<bool>{false, false, true, true}));
}

TEST(PatternSearch, BaseAndCutoffAreSinglePrecision) {
    const std::vector<double> sim(9, 0.0);
    const std::vector<double> costs{0.1, 0.2, 0.3};
    const alignment::Scoring scoring(sim, costs, 3);
    const std::vector<std::int32_t> pattern{1, 2, 3, 0};
    float expected = 0;
    expected = static_cast<float>(static_cast<double>(expected) + 0.1);
    expected = static_cast<float>(static_cast<double>(expected) + 0.2);
    expected = static_cast<float>(static_cast<double>(expected) + 0.3);
    EXPECT_EQ(PatternBase(pattern, scoring), expected);
    EXPECT_NE(static_cast<double>(PatternBase(pattern, scoring)), 0.1 + 0.2 + 0.3);
    EXPECT_EQ(SearchCutoff(15, 7.0f), static_cast<float>(0.15 * 7.0));
    EXPECT_EQ(SearchCutoff(100, expected), expected);
    EXPECT_EQ(SearchCutoff(0, expected), 0.0f);
}

// The CSV of the matches gives the percentages the report gives: of the base the search
// took, also after the weights were edited.
TEST(PatternSearch, TheCsvPercentagesKeepTheBaseOfTheSearchAfterTheWeightsChange) {
    SearchRun run({MakeChant("T", {{"X", true, true, {1, 2, 3}}})}, {2, 3});
    run.Search(Panel(100));
    ASSERT_EQ(run.ws.search.MatchFound, std::vector<bool>{true});
    const std::string before = MatchCsv(run.ws.search, run.ws.parameters);
    EXPECT_NE(before.find(",100\r\n"), std::string::npos) << before;
    parameters::MatchingParameters& p = run.ws.parameters;  // the base is the pattern's costs
    p.Cost(2) = 10;
    p.Cost(3) = 10;
    EXPECT_EQ(MatchCsv(run.ws.search, p), before);
}

TEST(PatternSearch, CutoffComparesTheScoreInSinglePrecision) {
    // Costs of a tenth: the exact occurrence of "pes clivis" scores 0.2 + 0.3 in double
    // precision, a hair off the single-precision base; at 100 it must still match.
    SearchRun run({MakeChant("T", {{"X", true, true, {1, 2, 3}}})}, {2, 3});
    parameters::MatchingParameters& p = run.ws.parameters;
    p.InsertionCosts = {0.1, 0.2, 0.3, 0.4};
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            p.Sim(r, c) = r == c ? p.Cost(r) : -(p.Cost(r) + p.Cost(c));
        }
    }
    run.Search(Panel(100));
    EXPECT_EQ(run.ws.search.MatchFound, std::vector<bool>{true});
}

TEST(PatternSearch, OnlySelectedChantsAreSearched) {
    struct Case {
        std::vector<int> rows;
        std::vector<bool> found;
    };
    const Case cases[] = {
        {{}, {true, false, true, true}},  // none selected: all
        {{2, 3}, {false, false, true, false}},
        {{4, 1}, {true, false, false, true}},
        {{2}, {false, false, false, false}},
        {{9}, {true, false, true, true}},  // a row naming no chant is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rows));
        SearchRun run(
            {Alpha(), Beta(), Delta(), MakeChant("Again", {{"X", true, true, {2, 3, 4}}})});
        run.Search(Panel(100, false, c.rows));
        EXPECT_EQ(run.ws.search.MatchFound, c.found);
        for (int chant = 1; chant <= 4; ++chant) {
            EXPECT_EQ(run.Of(chant).matches.empty(), !c.found[static_cast<std::size_t>(chant - 1)]);
            // Only chants with matches are kept for the report.
            EXPECT_EQ(
                run.ws.search.SearchedChants[static_cast<std::size_t>(chant - 1)].FullName.empty(),
                !c.found[static_cast<std::size_t>(chant - 1)]);
        }
    }
}

TEST(PatternSearch, RunsInTheBusyStateAndSetsTheMenus) {
    SearchRun run({Alpha(), Delta()});
    run.Search(Panel(100));
    EXPECT_EQ(run.ui.events, (std::vector<std::string>{"busy", "menus", "cascade", "idle"}));
    EXPECT_TRUE(run.ws.menus.PrintMatches);
    EXPECT_EQ(run.ws.corpus.SelectedCount, 2);
    EXPECT_FALSE(run.report.Items().empty());  // the report went to the fourth window
    EXPECT_EQ(run.report.Caption(), "Search for pattern matches");

    SearchRun none({Beta()});
    none.Search(Panel(100));
    EXPECT_EQ(none.ui.events,
              (std::vector<std::string>{"busy", std::string("message:") + kNoMatchesFound, "menus",
                                        "cascade", "idle"}));
}

TEST(PatternSearch, WithoutTheMatchesBoxNoReportIsWritten) {
    SearchRun run({Delta()});
    PanelSettings panel = Panel(100);
    panel.matches = false;
    run.Search(panel);
    EXPECT_EQ(run.ws.search.MatchFound, std::vector<bool>{true});
    EXPECT_TRUE(run.ws.menus.PrintMatches);
    EXPECT_TRUE(run.report.Items().empty());
}

TEST(PatternSearch, TwoRunsGiveTheSameTables) {
    SearchRun run({Alpha(), Beta(), Delta(), Alpha(true)});
    run.Search(Panel(0, true, {1, 3, 4}));
    const SearchState first = run.ws.search;
    run.Search(Panel(0, true, {1, 3, 4}));
    EXPECT_EQ(run.ws.search.MatchFound, first.MatchFound);
    EXPECT_EQ(run.ws.search.ChantMatches, first.ChantMatches);
    EXPECT_EQ(run.ws.search.MatchScores, first.MatchScores);
    // A narrower second search replaces the tables, leaving no trace of the first.
    run.Search(Panel(0, true, {4}));
    EXPECT_EQ(run.ws.search.MatchFound, (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(run.Of(1).matches.empty());
    EXPECT_EQ(run.Of(4).matches, first.ChantMatches[3]);
}

// The logic reports each chant as it goes; a cancel at the second chant keeps the
// results of the search before.
TEST(PatternSearch, ReportsProgressAndACancelKeepsTheLastResults) {
    SearchRun run({Alpha(), Beta(), Delta(), Alpha(true)});
    run.Search(Panel(0, true, {1, 3}));
    const SearchState before = run.ws.search;
    run.ws.corpus.Selected.assign(4, true);
    run.ws.corpus.SelectedCount = 4;

    std::vector<std::size_t> done;
    Progress progress;
    progress.report = [&](std::string_view phase, std::size_t d, std::size_t total) {
        EXPECT_EQ(phase, search::kSearchPhase);
        EXPECT_EQ(total, 4u);
        done.push_back(d);
    };
    EXPECT_TRUE(search::SearchSelectedChants(run.ws.search, run.ws.corpus, run.ws.parameters, 0,
                                             false, progress));
    EXPECT_EQ(done, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    const SearchState all = run.ws.search;
    EXPECT_NE(all.MatchFound, before.MatchFound);

    std::atomic<bool> cancel{false};
    progress.cancel = &cancel;
    progress.report = [&](std::string_view, std::size_t d, std::size_t) { cancel = d >= 1; };
    run.ws.search = before;
    EXPECT_FALSE(search::SearchSelectedChants(run.ws.search, run.ws.corpus, run.ws.parameters, 0,
                                              false, progress));
    EXPECT_EQ(run.ws.search.MatchFound, before.MatchFound);
    EXPECT_EQ(run.ws.search.ChantMatches, before.ChantMatches);
    EXPECT_EQ(run.ws.search.MatchScores, before.MatchScores);
}

TEST(PatternSearch, ARefusedSearchLeavesEverythingAsItWas) {
    for (const bool printMatches : {true, false}) {
        SearchRun run({Alpha(), Delta()});
        run.Search(Panel(100));
        run.ws.search.PatternDefined = false;
        run.ws.menus.PrintMatches = printMatches;
        const SearchState before = run.ws.search;
        const corpus::Corpus corpusBefore = run.ws.corpus;
        run.ui.events.clear();
        run.report.ClearRecord();
        run.Search(Panel(0, false, {2}));
        EXPECT_EQ(run.ui.MessageTexts(), std::vector<std::string>{kEnterPatternFirst});
        EXPECT_EQ(run.ui.events.size(), 1u);  // the message only: no busy state, no menus
        EXPECT_EQ(run.ws.search.MatchFound, before.MatchFound);
        EXPECT_EQ(run.ws.search.ChantMatches, before.ChantMatches);
        EXPECT_EQ(run.ws.search.MatchScores, before.MatchScores);
        EXPECT_EQ(run.ws.corpus.Selected, corpusBefore.Selected);  // selection not read
        EXPECT_EQ(run.ws.menus.PrintMatches, printMatches);
        EXPECT_TRUE(run.report.Items().empty());
    }
}

TEST(PatternSearch, TheNextSearchUsesThePatternAReadLeftInPlace) {
    SearchRun run({Alpha(), Delta()}, {2, 3, 4});
    run.Search(Panel(100));
    const auto found = run.ws.search.ChantMatches;
    // A failed read (nothing highlighted) keeps the pattern; searching again finds the same.
    run.ws.chantWindow.DisplayedNeumes.resize(2);
    RecordingCanvas strip =
        RecordingCanvas::Window(notation::kPatternStripWidth, notation::kPatternStripHeight);
    ReadSearchPattern(run.ws, run.ui, strip);
    run.Search(Panel(100));
    EXPECT_EQ(run.ws.search.ChantMatches, found);
}

TEST(PatternSearch, TakesTheParametersFromTheGridsFirst) {
    SearchRun run({Delta()});
    parameters::CreateParameterDataSource(run.ws.parameters, run.ws.catalogue, run.ws.corpus);
    corpus::MySSS& grids = *run.ws.parameters.DataSource;
    // torculus with itself: 0 in the grid's upper triangle, so the exact occurrence
    // scores 4 of 7; and an asymmetric pair for the grid's message.
    ASSERT_TRUE(grids.MySS.Set(4, grids.MySS.FieldIndex("torculus"), 0.0));
    ASSERT_TRUE(grids.MySS.Set(2, grids.MySS.FieldIndex("punctum"), 99.0));
    run.Search(Panel(100));
    EXPECT_EQ(run.ws.parameters.Sim(4, 4), 0.0);
    EXPECT_EQ(run.ui.MessageTexts(),
              (std::vector<std::string>{parameters::kNonSymmetricMessage, kNoMatchesFound}));
    EXPECT_EQ(run.ws.search.MatchFound, std::vector<bool>{false});
    run.ui.messages.clear();
    run.Search(Panel(57));  // 4 of 7 is 57 %
    EXPECT_EQ(run.Of(1).matches, (std::vector<AlignmentPairs>{{{3, 4}, {2, 3}, {1, 2}}}));
    EXPECT_EQ(run.Of(1).scores, std::vector<double>{4});
}

TEST(PatternSearch, TablesCoverTheChantsOfTheSearch) {
    SearchRun run({Alpha(), Delta()});
    run.Search(Panel(100));
    run.ws.corpus.Chants.push_back(Delta());
    EXPECT_EQ(run.ws.search.MatchFound.size(), 2u);
    EXPECT_EQ(run.ws.search.ChantMatches.size(), 2u);
    run.Search(Panel(100));
    EXPECT_EQ(run.ws.search.MatchFound, (std::vector<bool>{true, true, true}));
}

TEST(SearchChant, ABestAlignmentWithoutAnAlignedPairIsNoMatch) {
    // Negative insertion costs make leaving every neume out the best alignment, well
    // above the cutoff; it holds no chant neume, so the chant has no match.
    const std::vector<double> sim{1.0};
    const std::vector<double> costs{-5.0};
    const alignment::Scoring scoring(sim, costs, 1);
    SearchState state;
    state.MatchFound.assign(2, true);
    state.ChantMatches.assign(2, {AlignmentPairs{{1, 1}}});
    state.MatchScores.assign(2, {1.0});
    alignment::AlignmentEngine engine;
    const std::vector<std::int32_t> pattern{1, 1};
    const std::vector<std::int32_t> chant{1, 1, 1};
    const ChantSearch search{scoring, SearchCutoff(0, PatternBase(pattern, scoring)), false};
    EXPECT_FALSE(
        SearchChant(state, engine, search, pattern, chant, 2, std::vector<bool>(5, false)));
    EXPECT_EQ(state.MatchFound, (std::vector<bool>{true, false}));
    EXPECT_TRUE(state.ChantMatches[1].empty());
    EXPECT_TRUE(state.MatchScores[1].empty());
    EXPECT_EQ(state.ChantMatches[0].size(), 1u);  // other chants untouched
}

}  // namespace
}  // namespace tesselo::search
