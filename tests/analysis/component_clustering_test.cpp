// Clustering one connected component of positive similarities at a time, against the
// clustering of the whole matrix.
#include "analysis/component_clustering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "analysis/cluster_plots.h"
#include "analysis_fixtures.h"

namespace tesselo::analysis {
namespace {

// A table from (i, k, score) entries, every self-score 10 unless given.
PairTable<double> Scores(int n, const std::vector<std::tuple<int, int, double>>& entries) {
    PairTable<double> t;
    t.Reset(n);
    for (int i = 1; i <= n; ++i) {
        t.at(i, i) = 10;
    }
    for (const auto& [i, k, s] : entries) {
        t.at(i, k) = s;
    }
    return t;
}

TEST(SimilarityComponents, LinksItemsByPositiveNormalisedSimilarityOnly) {
    struct Case {
        const char* name;
        int n;
        std::vector<std::tuple<int, int, double>> entries;
        std::vector<std::vector<int>> components;
    };
    const std::vector<Case> cases{
        {"none linked", 3, {}, {{1}, {2}, {3}}},
        {"a chain joins through its middle", 4, {{1, 3, 2}, {3, 4, 1}}, {{1, 3, 4}, {2}}},
        {"zero and negative scores link nothing", 3, {{1, 2, 0}, {2, 3, -4}}, {{1}, {2}, {3}}},
        {"an item without a positive self-score has no similarity",
         3,
         {{1, 2, 5}, {2, 2, 0}, {1, 3, 1}},
         {{1, 3}, {2}}},
        {"two chains meet late", 5, {{1, 4, 1}, {2, 5, 1}, {4, 5, 1}}, {{1, 2, 4, 5}, {3}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SimilarityComponents(Scores(c.n, c.entries)), c.components) << c.name;
    }
}

// Items in hidden families: scores within a family are random and often zero, scores
// between families zero, so that the families (and their pieces) are the components.
PairTable<double> Families(int families, int size, unsigned seed) {
    std::mt19937 random(seed);
    const int n = families * size;
    std::vector<int> family(static_cast<std::size_t>(n) + 1);
    // The families' members are interleaved over the items.
    for (int item = 1; item <= n; ++item) {
        family[static_cast<std::size_t>(item)] = static_cast<int>(random() % families);
    }
    PairTable<double> t;
    t.Reset(n);
    for (int k = 1; k <= n; ++k) {
        t.at(k, k) = 20 + static_cast<double>(random() % 20);
        for (int i = 1; i < k; ++i) {
            if (family[static_cast<std::size_t>(i)] == family[static_cast<std::size_t>(k)] &&
                random() % 3 != 0) {
                t.at(i, k) = static_cast<double>(random() % 25);
            }
        }
    }
    return t;
}

// What a clustering says independent of the tree's leaf order: each member's group (as
// the set of its members), its height and whether it represents its group, and the
// groups' sizes in order.
struct Clusters {
    std::map<int, std::pair<std::set<int>, double>> members;
    std::set<std::pair<int, double>> representatives;
    std::vector<std::size_t> sizes;
    bool operator==(const Clusters&) const = default;
};

Clusters Describe(const ClusterResultTables& r) {
    Clusters c;
    std::map<double, std::set<int>> groups;
    for (const ClusterRow& row : *r.allMembers) {
        groups[row.group].insert(static_cast<int>(row.member));
    }
    for (const ClusterRow& row : *r.allMembers) {
        c.members[static_cast<int>(row.member)] = {groups[row.group], row.height};
    }
    for (const auto& [number, members] : groups) {
        c.sizes.push_back(members.size());
    }
    for (const ClusterRow& row : *r.representatives) {
        c.representatives.insert({static_cast<int>(row.member), row.height});
    }
    return c;
}

class ClusterByComponentsTest : public testing::RTest {};

TEST_F(ClusterByComponentsTest, GivesTheGroupsHeightsAndRepresentativesOfTheWholeMatrix) {
    struct Case {
        int families;
        int size;
        unsigned seed;
        double lim;
    };
    for (const Case c : {Case{6, 12, 1, 0.3}, Case{6, 12, 1, 0.6}, Case{10, 8, 2, 0.45},
                         Case{3, 30, 3, 0.8}, Case{1, 40, 4, 0.5}}) {
        PairTable<double> scores = Families(c.families, c.size, c.seed);
        std::vector<std::string> labels;
        for (int i = 1; i <= scores.U; ++i) {
            labels.push_back("item" + std::to_string(i));
        }
        ASSERT_GT(SimilarityComponents(scores).size(), static_cast<std::size_t>(c.families - 1));
        PairTable<double> dense = scores;
        ClusterResultTables whole;
        ASSERT_EQ(ClusterWithServer(*server, folders, dense, KeepScores::Yes, labels, whole, "",
                                    c.lim, ui),
                  ClusterStatus::Done);
        ClusterResultTables byComponents;
        ASSERT_EQ(ClusterByComponents(*server, folders, scores, KeepScores::No, labels,
                                      byComponents, "", c.lim, ui),
                  ClusterStatus::Done);
        EXPECT_TRUE(scores.cells.empty()) << "released once R held it";
        ASSERT_FALSE(whole.allMembers->empty()) << c.seed;
        EXPECT_EQ(Describe(byComponents), Describe(whole)) << c.families << " " << c.lim;
        EXPECT_EQ(byComponents.allMembers->size(), whole.allMembers->size());
    }
}

// The normalised score of items i and k as the clustering script defines it.
double Normalised(const PairTable<double>& scores, int i, int k) {
    if (i == k) {
        return 1;
    }
    const double self = scores.at(i, i) * scores.at(k, k);
    const double s = scores.at(std::min(i, k), std::max(i, k));
    if (!(scores.at(i, i) > 0 && scores.at(k, k) > 0)) {
        return 0;
    }
    return std::clamp(s / std::sqrt(self), 0.0, 1.0);
}

// What the plots of a clustering need: a sound tree of every item whose groups are
// subtrees of it, and the heat map's items spread over its leaf order with their
// normalised scores.
void ExpectPlotData(const ClusterResultTables& r, const PairTable<double>& scores, double lim,
                    const std::string& what) {
    const ClusterPlotData& p = r.plots;
    ASSERT_EQ(TreeProblem(p.tree), std::nullopt) << what;
    ASSERT_EQ(p.tree.leaves, scores.U) << what;
    EXPECT_EQ(p.lim, lim) << what;
    const std::vector<int> order = LeafOrder(p.tree);
    std::vector<int> expectedItems;
    for (const int position : SpreadPositions(scores.U, kHeatMapItems)) {
        expectedItems.push_back(order[static_cast<std::size_t>(position)]);
    }
    ASSERT_EQ(p.heatItems, expectedItems) << what;
    const std::size_t k = p.heatItems.size();
    ASSERT_EQ(p.heat.size(), k * k) << what;
    for (std::size_t j = 0; j < k; ++j) {
        for (std::size_t i = 0; i < k; ++i) {
            ASSERT_NEAR(p.heat[j * k + i], Normalised(scores, p.heatItems[i], p.heatItems[j]),
                        1e-12)
                << what << " at " << i << ", " << j;
        }
    }
    // Each group is one subtree: the tree of the groups has one leaf per group, of
    // the group's size.
    std::map<int, int> sizes;
    for (const ClusterRow& row : *r.allMembers) {
        ++sizes[static_cast<int>(row.group)];
    }
    AnalysisState a;
    a.ClusterResults = r;
    const GroupsTree g = TreeOfGroups(p.tree, GroupOfItems(a));
    std::map<int, int> leaves;
    for (std::size_t j = 0; j < g.leafGroup.size(); ++j) {
        leaves[g.leafGroup[j]] += g.leafSize[j];
    }
    EXPECT_EQ(leaves, sizes) << what;
    EXPECT_EQ(g.leafGroup.size(), sizes.size()) << what;
}

TEST_F(ClusterByComponentsTest, BothWaysHoldTheTreeAndTheNormalisedScoresForThePlots) {
    struct Case {
        int families;
        int size;
        unsigned seed;
        double lim;
    };
    // The last case has more items than a heat map shows.
    for (const Case c : {Case{6, 12, 1, 0.3}, Case{3, 30, 3, 0.8}, Case{16, 50, 5, 0.5}}) {
        PairTable<double> scores = Families(c.families, c.size, c.seed);
        const std::vector<std::string> labels(static_cast<std::size_t>(scores.U), "x");
        const std::string what =
            std::to_string(c.families) + " families of " + std::to_string(c.size);
        PairTable<double> dense = scores;
        PairTable<double> sparse = scores;
        ClusterResultTables whole;
        ClusterResultTables byComponents;
        ASSERT_EQ(ClusterWithServer(*server, folders, dense, KeepScores::No, labels, whole, "",
                                    c.lim, ui),
                  ClusterStatus::Done);
        ASSERT_EQ(ClusterByComponents(*server, folders, sparse, KeepScores::No, labels,
                                      byComponents, "", c.lim, ui),
                  ClusterStatus::Done);
        ExpectPlotData(whole, scores, c.lim, what + ", whole matrix");
        ExpectPlotData(byComponents, scores, c.lim, what + ", by components");
    }
}

TEST_F(ClusterByComponentsTest, AtLimitZeroEverythingJoinsAsInTheWholeMatrix) {
    PairTable<double> scores = Families(4, 6, 9);
    std::vector<std::string> labels(static_cast<std::size_t>(scores.U), "x");
    PairTable<double> dense = scores;
    ClusterResultTables whole;
    ClusterResultTables byComponents;
    ASSERT_EQ(ClusterWithServer(*server, folders, dense, KeepScores::Yes, labels, whole, "", 0, ui),
              ClusterStatus::Done);
    ASSERT_EQ(ClusterByComponents(*server, folders, scores, KeepScores::Yes, labels, byComponents,
                                  "", 0, ui),
              ClusterStatus::Done);
    ASSERT_EQ(whole.allMembers->size(), static_cast<std::size_t>(scores.U));
    EXPECT_EQ(Describe(byComponents), Describe(whole));
}

}  // namespace
}  // namespace tesselo::analysis
