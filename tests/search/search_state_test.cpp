#include "search/search_state.h"

#include <gtest/gtest.h>

#include "search_fixture.h"

namespace tesselo::search {
namespace {

using testing::MakeChant;

struct Kept {
    int d, r, e;
    std::string label;
    int type;
    bool operator==(const Kept&) const = default;
};

std::vector<Kept> KeptOf(const SearchedChant& chant) {
    std::vector<Kept> kept;
    for (const MatchedNeume& n : chant.neumes) {
        kept.push_back({n.d, n.r, n.e, n.label, n.neume.TypeIndex});
    }
    return kept;
}

TEST(SearchedChant, KeepsEachAlignedChantNeumeOnceInChantOrder) {
    // Records A: pes clivis | B: torculus punctum pes; positions 1 2 | 3 4 5.
    const corpus::ChantRecord chant =
        MakeChant("Alpha", {{"A", true, true, {2, 3}}, {"B", false, false, {4, 1, 2}}});
    // Two matches written from their ends back, sharing position 3, with pattern
    // neumes left out (b = 0) and the later match found first.
    const std::vector<alignment::AlignmentPairs> matches{
        {{3, 5}, {2, 0}, {1, 3}},
        {{3, 3}, {0, 2}, {1, 1}},
    };
    const SearchedChant kept = KeepSearchedChant(chant, matches, KeptChants::MatchedNeumes);
    EXPECT_EQ(kept.FullName, "Alpha");
    EXPECT_EQ(KeptOf(kept),
              (std::vector<Kept>{
                  {1, 1, 1, "A", 2}, {2, 1, 2, "A", 3}, {3, 2, 1, "B", 4}, {5, 2, 3, "B", 2}}));
    for (const int d : {1, 2, 3, 5}) {
        ASSERT_NE(kept.Neume(d), nullptr) << d;
        EXPECT_EQ(kept.Neume(d)->d, d);
    }
    for (const int d : {0, 4, 6}) {
        EXPECT_EQ(kept.Neume(d), nullptr) << d;
    }
    EXPECT_EQ(kept.whole, nullptr);
    EXPECT_TRUE(KeepSearchedChant(chant, {}, KeptChants::MatchedNeumes).neumes.empty());
    // The window's search keeps the whole chant as well, for its report's links.
    const SearchedChant whole = KeepSearchedChant(chant, matches, KeptChants::Whole);
    EXPECT_EQ(whole.neumes, kept.neumes);
    ASSERT_NE(whole.whole, nullptr);
    EXPECT_EQ(*whole.whole, chant);
}

}  // namespace
}  // namespace tesselo::search
