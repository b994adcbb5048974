#include "analysis/pairwise_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <utility>

#include "alignment/engine.h"
#include "analysis/comparison_units.h"
#include "analysis_fixtures.h"
#include "corpus/chant_structure.h"
#include "parameters/melodic_weights.h"

namespace tesselo::analysis {
namespace {

using alignment::AlignedPair;
using alignment::AlignmentPairs;
using testing::MakeChant;
using testing::MakeWorkspace;

// Chant 1 = types 1 2 3, chant 2 = types 2 3; costs 1, 2, 3 under the note-number rule.
Workspace TwoChants() {
    return MakeWorkspace(3, {MakeChant("One", "1", {{"a", true, true, {1, 2, 3}}}),
                             MakeChant("Two", "2", {{"a", true, true, {2, 3}}})});
}

TEST(ComparePairs, SubsequencesRecordScoresAndMatchesAboveTheDiagonal) {
    Workspace ws = TwoChants();
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::Subsequences, 2);
    const AnalysisState& a = ws.analysis;
    EXPECT_EQ(a.PairScores.at(1, 1), 6);
    EXPECT_EQ(a.PairScores.at(1, 2), 5);
    EXPECT_EQ(a.PairScores.at(2, 2), 5);
    EXPECT_EQ(a.PairScores.at(2, 1), 0);
    // Unit 1 with itself: the whole chant, then nothing with an aligned pair is left.
    EXPECT_EQ(a.PairMatches.at(1, 1), (std::vector<AlignmentPairs>{{{3, 3}, {2, 2}, {1, 1}}}));
    EXPECT_EQ(a.MatchScores.at(1, 1), std::vector<double>{6});
    // Neumes 2 3 of chant 1 against 1 2 of chant 2, pairs from the end back.
    EXPECT_EQ(a.PairMatches.at(1, 2), (std::vector<AlignmentPairs>{{{3, 2}, {2, 1}}}));
    EXPECT_EQ(a.MatchScores.at(1, 2), std::vector<double>{5});
}

TEST(ComparePairs, APairBelowTheCutoffKeepsItsScoreButNoMatch) {
    Workspace ws = TwoChants();
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::Subsequences, 6);
    EXPECT_EQ(ws.analysis.PairScores.at(1, 2), 5);
    EXPECT_TRUE(ws.analysis.PairMatches.at(1, 2).empty());
    EXPECT_TRUE(ws.analysis.MatchScores.at(1, 2).empty());
    EXPECT_EQ(ws.analysis.MatchScores.at(1, 1), std::vector<double>{6});
}

TEST(ComparePairs, CutoffZeroTakesEveryAlignmentWithAnAlignedPairBestFirst) {
    Workspace ws = MakeWorkspace(1, {MakeChant("Same", "S", {{"a", true, true, {1, 1, 1}}})});
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::Subsequences, 0);
    EXPECT_EQ(ws.analysis.MatchScores.at(1, 1), (std::vector<double>{3, 2, 2, 1, 1}));
    EXPECT_EQ(
        ws.analysis.PairMatches.at(1, 1),
        (std::vector<AlignmentPairs>{
            {{3, 3}, {2, 2}, {1, 1}}, {{2, 3}, {1, 2}}, {{3, 2}, {2, 1}}, {{1, 3}}, {{3, 1}}}));
}

TEST(ComparePairs, OffsetsAreTheUnitsStartsInTheirChants) {
    Workspace ws = MakeWorkspace(
        3, {MakeChant("V", "V", {{"a", true, true, {3, 3}}, {"b", true, true, {1, 2, 3}}})});
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Verse);
    ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::Subsequences, 1);
    // Verse 2 (neumes 3..5) with itself: chant positions, not unit positions.
    ASSERT_FALSE(ws.analysis.PairMatches.at(2, 2).empty());
    EXPECT_EQ(ws.analysis.PairMatches.at(2, 2)[0], (AlignmentPairs{{5, 5}, {4, 4}, {3, 3}}));
}

TEST(ComparePairs, OtherMetricsFillOnlyThePairScores) {
    Workspace ws = TwoChants();
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::Subsequences, 2);
    const auto matchesBefore = ws.analysis.PairMatches.cells;
    ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::AlignAll, 2);
    // Global: 1 left out (-1), 2-2 and 3-3 aligned (+5).
    EXPECT_EQ(ws.analysis.PairScores.at(1, 2), 4);
    EXPECT_EQ(std::as_const(ws.analysis.PairScores).at(2, 1), 0);
    EXPECT_EQ(ws.analysis.PairMatches.cells, matchesBefore);
    ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::FreeEnd, 2);
    EXPECT_EQ(ws.analysis.PairScores.at(1, 2), 5);
}

TEST(ComparePairs, ASingleUnitIsComparedWithItselfOnly) {
    Workspace ws = MakeWorkspace(3, {MakeChant("One", "1", {{"a", true, true, {1, 2}}})});
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::Subsequences, 0);
    EXPECT_EQ(ws.analysis.PairScores.U, 1);
    EXPECT_EQ(ws.analysis.PairScores.at(1, 1), 3);
}

TEST(ComparePairs, ThreadsGiveTheSameTablesAsOneThread) {
    std::mt19937 random(7);
    std::vector<corpus::ChantRecord> chants;
    for (int c = 0; c < 12; ++c) {
        std::vector<testing::RecordSpec> records;
        for (int r = 0; r < 4; ++r) {
            testing::RecordSpec spec{"r", r % 2 == 0, true, {}};
            for (int k = 0; k < 6; ++k) {
                spec.types.push_back(static_cast<int>(random() % 4) + 1);
            }
            records.push_back(spec);
        }
        chants.push_back(MakeChant("c" + std::to_string(c), "c", records));
    }
    Workspace ws = MakeWorkspace(4, chants);
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Phrase);
    for (Metric metric : {Metric::Subsequences, Metric::AlignAll, Metric::FreeEnd}) {
        ComparePairs(ws.analysis, ws.corpus, ws.parameters, metric, 3, 1);
        const AnalysisState serial = ws.analysis;
        ComparePairs(ws.analysis, ws.corpus, ws.parameters, metric, 3, 5);
        EXPECT_EQ(ws.analysis.PairScores.cells, serial.PairScores.cells);
        EXPECT_EQ(ws.analysis.PairMatches.cells, serial.PairMatches.cells);
        EXPECT_EQ(ws.analysis.MatchScores.cells, serial.MatchScores.cells);
    }
}

// Every pair's score, under Free end and Align all, with similarities alike both ways
// and unlike, is that of aligning the pair on its own.
void CheckEveryPairAlignedAlone(const std::vector<corpus::ChantRecord>& chants) {
    for (const bool symmetric : {true, false}) {
        Workspace ws = MakeWorkspace(5, chants);
        if (!symmetric) {
            ws.parameters.Sim(1, 2) = 4;
            ws.parameters.Sim(4, 3) = 0.5;
        }
        BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
        const alignment::Scoring scoring(ws.parameters.SimilarityMatrix,
                                         ws.parameters.InsertionCosts, ws.parameters.n);
        alignment::AlignmentEngine engine;
        for (const Metric metric : {Metric::FreeEnd, Metric::AlignAll}) {
            SCOPED_TRACE(symmetric ? "symmetric" : "not symmetric");
            ASSERT_TRUE(ComparePairs(ws.analysis, ws.corpus, ws.parameters, metric, 3, 3).Done());
            const auto mode = metric == Metric::FreeEnd ? alignment::AlignmentMode::FreeEnd
                                                        : alignment::AlignmentMode::AlignAll;
            const auto types = [&](int u) {
                return std::span<const std::int32_t>(
                    ws.corpus
                        .Chant(ws.analysis.UnitTable[static_cast<std::size_t>(u - 1)].chantIndex)
                        .NeumeSeq.TypeIndexes);
            };
            const int units = static_cast<int>(ws.analysis.UnitTable.size());
            for (int k = 1; k <= units; ++k) {
                for (int i = 1; i <= k; ++i) {
                    ASSERT_EQ(ws.analysis.PairScores.at(i, k),
                              engine.Score(types(i), types(k), scoring, mode))
                        << i << ", " << k;
                }
            }
        }
    }
}

// Units whose stretches repeat one another's types (as many matched stretches do) get
// the scores of aligning every pair on its own, with similarities alike both ways (each
// pair of distinct stretches aligned once) and unlike (every pair aligned); a few
// distinct stretches, and more than the blocks of rows in which their scores are shared
// out.
TEST(ComparePairs, RepeatedStretchesScoreAsIfEachPairWereAligned) {
    const struct {
        int melodies;
        int chants;
        int growth;  // neumes a melody has beyond the one before
    } cases[] = {{6, 30, 7}, {150, 320, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.melodies);
        std::mt19937 random(5);
        std::vector<std::vector<int>> melodies;
        for (int m = 0; m < c.melodies; ++m) {
            melodies.emplace_back();
            for (int k = 0; k < 3 + m * c.growth; ++k) {
                melodies.back().push_back(static_cast<int>(random() % 5) + 1);
            }
        }
        std::vector<corpus::ChantRecord> chants;
        for (int n = 0; n < c.chants; ++n) {
            const auto& melody = melodies[random() % melodies.size()];
            chants.push_back(MakeChant("c" + std::to_string(n), "c", {{"a", true, true, melody}}));
        }
        chants.push_back(MakeChant("empty", "e", {{"a", true, true, {}}}));
        CheckEveryPairAlignedAlone(chants);
    }
}

// Chants of random types, enough pairs for many chunks.
Workspace ManyChants(int count, int length) {
    std::mt19937 random(11);
    std::vector<corpus::ChantRecord> chants;
    for (int c = 0; c < count; ++c) {
        testing::RecordSpec spec{"r", true, true, {}};
        for (int k = 0; k < length; ++k) {
            spec.types.push_back(static_cast<int>(random() % 4) + 1);
        }
        chants.push_back(MakeChant("c" + std::to_string(c), "c", {spec}));
    }
    return MakeWorkspace(4, chants);
}

TEST(ComparePairs, ReportsProgressOnTheCallingThreadUpToTheTotal) {
    Workspace ws = ManyChants(40, 60);
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    const auto caller = std::this_thread::get_id();
    std::vector<std::size_t> done;
    std::size_t total = 0;
    Progress progress;
    progress.report = [&](std::string_view phase, std::size_t d, std::size_t t) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_EQ(phase, kSecondComparisonPhase);
        done.push_back(d);
        total = t;
    };
    const auto outcome = ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::Subsequences,
                                      3, 4, progress, kSecondComparisonPhase);
    EXPECT_TRUE(outcome.Done());
    EXPECT_EQ(total, 40u * 41u / 2u);
    ASSERT_FALSE(done.empty());
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), total);
}

TEST(ComparePairs, ACancelStopsSoonAndLeavesTheTablesAsTheyWere) {
    Workspace ws = ManyChants(300, 200);
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    ASSERT_TRUE(ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::FreeEnd, 3, 2).Done());
    const AnalysisState before = ws.analysis;
    for (const Metric metric : {Metric::Subsequences, Metric::AlignAll}) {
        std::atomic<bool> cancel{false};
        std::size_t lastDone = 0;
        Progress progress;
        progress.cancel = &cancel;
        progress.report = [&](std::string_view, std::size_t d, std::size_t) {
            lastDone = d;
            cancel = true;  // asked at the first report
        };
        const auto outcome =
            ComparePairs(ws.analysis, ws.corpus, ws.parameters, metric, 3, 2, progress);
        EXPECT_EQ(outcome.status, ComparisonStatus::Cancelled);
        EXPECT_LT(lastDone, 300u * 301u / 2u);
        EXPECT_EQ(ws.analysis.PairScores.cells, before.PairScores.cells);
        EXPECT_EQ(ws.analysis.PairMatches.cells, before.PairMatches.cells);
        EXPECT_EQ(ws.analysis.MatchScores.cells, before.MatchScores.cells);
    }
}

TEST(ComparePairs, AUnitTooLongForTheEngineIsRefusedBeforeAnything) {
    Workspace ws = TwoChants();
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    ASSERT_TRUE(
        ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::Subsequences, 2).Done());
    const AnalysisState before = ws.analysis;
    Workspace big = MakeWorkspace(
        3,
        {MakeChant("Short", "S", {{"a", true, true, {1, 2}}}),
         MakeChant("Endless", "E", {{"a", true, true, std::vector<int>(kMaxUnitNeumes + 1, 2)}})});
    BuildComparisonUnits(ws.analysis, big.corpus, Units::Chant);
    const auto outcome =
        ComparePairs(ws.analysis, big.corpus, ws.parameters, Metric::Subsequences, 2);
    EXPECT_EQ(outcome.status, ComparisonStatus::TooLong);
    EXPECT_EQ(outcome.message,
              "unit 2 (Endless) has 10001 neumes; the comparison takes units of up to 10000 "
              "neumes");
    EXPECT_EQ(ws.analysis.PairScores.cells, before.PairScores.cells);
    EXPECT_EQ(ws.analysis.PairMatches.cells, before.PairMatches.cells);

    // On the Melody basis the steps count: 6000 neumes of two notes are 11999 steps.
    Workspace steps =
        MakeWorkspace(3, {MakeChant("Short", "S", {{"a", true, true, {1, 2}}}),
                          MakeChant("Long", "L", {{"a", true, true, std::vector<int>(6000, 2)}})});
    for (corpus::NeumeRecord& neume : steps.corpus.Chants[1].VerseRecords[0].Neumes) {
        neume.Notes.resize(2);
    }
    corpus::BuildChantStructure(steps.corpus.Chants[1]);
    corpus::BuildMelodicSequences(steps.corpus.Chants);
    ASSERT_EQ(steps.corpus.Chants[1].NoteSeq.size(), 12000u);
    parameters::MatchingParameters melody;
    parameters::FillMelodicDefaults(melody);
    BuildComparisonUnits(ws.analysis, steps.corpus, Units::Chant);
    const auto refused = ComparePairs(ws.analysis, steps.corpus, melody, Metric::FreeEnd, 2, 0, {},
                                      kComparisonPhase, Basis::Melody);
    EXPECT_EQ(refused.status, ComparisonStatus::TooLong);
    EXPECT_EQ(refused.message,
              "unit 2 (Long) has 11999 melodic steps; the comparison takes units of up to 10000 "
              "melodic steps");
    EXPECT_TRUE(ComparePairs(ws.analysis, steps.corpus, ws.parameters, Metric::FreeEnd, 2).Done())
        << "6000 neumes are not too many";
}

TEST(PairTable, StoresTheUpperTriangleColumnByColumn) {
    PairTable<double> t;
    t.Reset(3);
    EXPECT_EQ(t.cells.size(), 6u);
    t.at(1, 1) = 11;
    t.at(1, 2) = 12;
    t.at(2, 2) = 22;
    t.at(1, 3) = 13;
    t.at(2, 3) = 23;
    t.at(3, 3) = 33;
    EXPECT_EQ(std::vector<double>(t.cells.begin(), t.cells.end()),
              (std::vector<double>{11, 12, 22, 13, 23, 33}));
    EXPECT_EQ(std::vector<double>(t.Column(3).begin(), t.Column(3).end()),
              (std::vector<double>{13, 23, 33}));
    EXPECT_EQ(std::as_const(t).at(3, 1), 0);
    EXPECT_THROW(t.at(3, 1) = 1, std::out_of_range);
    t.Release();
    EXPECT_EQ(t.U, 0);
    EXPECT_EQ(t.cells.capacity(), 0u);
}

}  // namespace
}  // namespace tesselo::analysis
