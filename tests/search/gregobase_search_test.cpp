// Searches on the GregoBase Graduale (../shared/data), converted with the GABC
// importer over the bundled catalogue; skipped when the data is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "commands/search_commands.h"
#include "notation/recording_canvas.h"
#include "search/pattern_search.h"
#include "testing/graduale.h"
#include "testing/scripted_ui.h"
#include "testing/test_paths.h"

namespace tesselo::search {
namespace {

using commands::SearchSelectedChants;

using tesselo::testing::Graduale;

// The first neumes of chant c, as a pattern read from it would hold them.
std::vector<corpus::NeumeRecord> FirstNeumes(const corpus::ChantRecord& chant, int count) {
    std::vector<corpus::NeumeRecord> neumes;
    for (int d = 1; d <= std::min<int>(count, static_cast<int>(chant.NeumeSeq.size())); ++d) {
        const auto r =
            static_cast<std::size_t>(chant.NeumeSeq.RecordIndexes[static_cast<std::size_t>(d - 1)]);
        const auto e =
            static_cast<std::size_t>(chant.NeumeSeq.Positions[static_cast<std::size_t>(d - 1)]);
        neumes.push_back(chant.VerseRecords[r - 1].Neumes[e - 1]);
    }
    return neumes;
}

alignment::AlignmentPairs Exact(int m, int start) {
    alignment::AlignmentPairs pairs;
    for (int p = m; p >= 1; --p) {
        pairs.push_back({p, start + p - 1});
    }
    return pairs;
}

TEST(GradualeSearch, EveryChantsFirstFiveNeumesAreFoundInItWithTheFullScore) {
    const Workspace* graduale = Graduale();
    if (graduale == nullptr) {
        GTEST_SKIP() << "no shared data";
    }
    Workspace ws = *graduale;
    ASSERT_EQ(ws.corpus.ChantCount(), 424);
    tesselo::testing::ScriptedUi ui;
    notation::RecordingCanvas unused = notation::RecordingCanvas::Window();
    int searched = 0;
    for (int c = 1; c <= ws.corpus.ChantCount(); ++c) {
        const corpus::ChantRecord& chant = ws.corpus.Chant(c);
        if (chant.NeumeSeq.size() < 5) {
            continue;
        }
        SCOPED_TRACE(chant.FullName);
        ws.search.SearchPattern = FirstNeumes(chant, 5);
        ws.search.PatternDefined = true;
        double base = 0;
        for (const auto& neume : ws.search.SearchPattern) {
            base += ws.parameters.Cost(neume.TypeIndex);
        }
        PanelSettings panel;
        panel.FindCutoff = 100;
        panel.matches = false;
        panel.selectedRows = {c};
        SearchSelectedChants(ws, ui, panel, unused);
        const auto k = static_cast<std::size_t>(c - 1);
        ASSERT_TRUE(ws.search.MatchFound[k]);
        // The occurrence at the chant's start is the first of the best.
        EXPECT_EQ(ws.search.ChantMatches[k].front(), Exact(5, 1));
        EXPECT_DOUBLE_EQ(ws.search.MatchScores[k].front(), base);
        ++searched;
    }
    EXPECT_GT(searched, 400);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(GradualeSearch, APatternIsFoundInItsChantAmongAllChants) {
    const Workspace* graduale = Graduale();
    if (graduale == nullptr) {
        GTEST_SKIP() << "no shared data";
    }
    Workspace ws = *graduale;
    // Six neumes from the middle of the hundredth chant, searched in every chant.
    const int source = 100;
    const corpus::ChantRecord& chant = ws.corpus.Chant(source);
    ASSERT_GT(chant.NeumeSeq.size(), 30u);
    const std::vector<corpus::NeumeRecord> first = FirstNeumes(chant, 26);
    ws.search.SearchPattern.assign(first.begin() + 20, first.end());
    ws.search.PatternDefined = true;
    tesselo::testing::ScriptedUi ui;
    notation::RecordingCanvas unused = notation::RecordingCanvas::Window();
    PanelSettings panel;
    panel.FindCutoff = 100;
    panel.matches = false;
    SearchSelectedChants(ws, ui, panel, unused);
    ASSERT_TRUE(ws.search.MatchFound[source - 1]);
    const auto& matches = ws.search.ChantMatches[source - 1];
    EXPECT_NE(std::find(matches.begin(), matches.end(), Exact(6, 21)), matches.end());
    // At 100 every match elsewhere is exact too: six aligned pairs of the same types.
    for (int c = 1; c <= ws.corpus.ChantCount(); ++c) {
        for (const auto& match : ws.search.ChantMatches[static_cast<std::size_t>(c - 1)]) {
            ASSERT_EQ(match.size(), 6u);
            for (const auto& pair : match) {
                ASSERT_GT(pair.b, 0);
                const auto& seq = ws.corpus.Chant(c).NeumeSeq;
                EXPECT_EQ(seq.TypeIndexes[static_cast<std::size_t>(pair.b - 1)],
                          ws.search.SearchPattern[static_cast<std::size_t>(pair.a - 1)].TypeIndex);
            }
        }
    }
}

}  // namespace
}  // namespace tesselo::search
