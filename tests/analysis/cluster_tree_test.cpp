// The clustering tree as the program holds it: checked when read back from R, its
// leaf order, the joining of the components' trees and the tree of the groups.
#include "analysis/cluster_tree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tesselo::analysis {
namespace {

/*
        row 4
       /     \
    row 1    row 3
    /  \     /   \
   2    4   5   row 2
                /  \
               1    3
*/
ClusterTree Five() { return {5, {{-2, -4}, {-1, -3}, {-5, 2}, {1, 3}}, {0.1, 0.2, 0.3, 0.9}}; }

TEST(ClusterTree, TreeProblemAcceptsOnlyEveryLeafAndRowJoinedOnceInTurn) {
    struct Case {
        const char* name;
        ClusterTree tree;
        bool sound;
    };
    // A negative number names a leaf and a positive one an earlier row, both counted from 1, as in
    // the merge table of R's hclust. A tree of n leaves needs n - 1 rows and as many heights; {-1,
    // 2} as the first row fails because row 2 is not made yet.
    const Case cases[] = {
        {"five leaves", Five(), true},
        {"one leaf and no row", {1, {}, {}}, true},
        {"no leaves", {0, {}, {}}, true},
        {"a leaf beyond the last", {2, {{-1, -3}}, {0.5}}, false},
        {"a leaf joined twice", {3, {{-1, -2}, {-2, 1}}, {0.1, 0.2}}, false},
        {"a row joined before it is made", {3, {{-1, 2}, {-2, -3}}, {0.1, 0.2}}, false},
        {"a row too few", {3, {{-1, -2}}, {0.1}}, false},
        {"a height missing", {2, {{-1, -2}}, {}}, false},
        {"a height not finite", {2, {{-1, -2}}, {std::nan("")}}, false},
        {"node zero", {2, {{0, -2}}, {0.1}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!TreeProblem(c.tree).has_value(), c.sound) << c.name;
    }
}

TEST(ClusterTree, LeafOrderTakesEachNodesFirstBranchFirst) {
    // Row 4 is {1, 3}: row 1 gives 2 and 4, then row 3 gives leaf 5 before row 2 with 1 and 3.
    EXPECT_EQ(LeafOrder(Five()), (std::vector<int>{2, 4, 5, 1, 3}));
    EXPECT_EQ(LeafOrder({1, {}, {}}), std::vector<int>{1});
    EXPECT_TRUE(LeafOrder({0, {}, {}}).empty());
}

TEST(ClusterTree, JoinTreesKeepsEachPartAndJoinsTheirRootsAndLoneItemsAtTheTop) {
    // Items 1..7: a part over items 6, 2, 7 (its leaves 1, 2, 3), a part of item 4 alone,
    // and items 1, 3, 5 in no part.
    const TreePart big{{3, {{-1, -3}, {-2, 1}}, {0.2, 0.4}}, {6, 2, 7}};
    const TreePart lone{{1, {}, {}}, {4}};
    const ClusterTree joined = JoinTrees({big, lone}, 7, 1.0);
    EXPECT_EQ(TreeProblem(joined), std::nullopt);
    EXPECT_EQ(LeafOrder(joined), (std::vector<int>{2, 6, 7, 4, 1, 3, 5}));
    // The big part's leaves 1, 2, 3 are items 6, 2, 7, so its row {-1, -3} turns into {-6, -7}.
    // Its root is row 2, and each later row joins one more root to the row before: item 4, then 1,
    // 3 and 5. These four rows take the height 1.0 passed in.
    const std::vector<std::array<int, 2>> merge{{-6, -7}, {-2, 1}, {2, -4},
                                                {3, -1},  {4, -3}, {5, -5}};
    EXPECT_EQ(joined.merge, merge);
    EXPECT_EQ(joined.height, (std::vector<double>{0.2, 0.4, 1, 1, 1, 1}));
}

TEST(ClusterTree, TreeOfGroupsMakesEachGroupOneLeafAndLeavesOutTheItemsOfNoGroup) {
    struct Case {
        const char* name;
        std::vector<int> groupOf;  // of items 1..5 of Five()
        ClusterTree tree;
        std::vector<int> leafGroup;
        std::vector<int> leafSize;
    };
    // In the first case row 3 of Five() joins item 5, which has no group, to items 1 and 3, so it
    // leaves no row behind and only the root's height 0.9 remains. In the last case group 2 holds
    // items 2, 4 and 5, which meet only at the root, so it becomes two leaves, of sizes 1 and 2.
    const Case cases[] = {
        {"two groups under the root, item 5 in none",
         {2, 1, 2, 1, 0},
         {2, {{-2, -1}}, {0.9}},
         {2, 1},
         {2, 2}},
        {"one group of all", {1, 1, 1, 1, 1}, {1, {}, {}}, {1}, {5}},
        {"no group", {0, 0, 0, 0, 0}, {0, {}, {}}, {}, {}},
        {"a group that is no subtree is a leaf in each place",
         {1, 2, 1, 2, 2},
         {3, {{-1, -2}, {-3, 1}}, {0.3, 0.9}},
         {2, 1, 2},
         {1, 2, 2}},
    };
    for (const Case& c : cases) {
        const GroupsTree g = TreeOfGroups(Five(), c.groupOf);
        EXPECT_EQ(g.tree, c.tree) << c.name;
        EXPECT_EQ(g.leafGroup, c.leafGroup) << c.name;
        EXPECT_EQ(g.leafSize, c.leafSize) << c.name;
        EXPECT_FALSE(TreeProblem(g.tree).has_value()) << c.name;
    }
}

TEST(ClusterTree, SpreadPositionsHoldTheEndsAndAreEvenlySpaced) {
    struct Case {
        int count;
        int most;
        std::vector<int> positions;
    };
    // For 10 positions with room for 3 the step is 9 / 2 = 4.5, and the middle one goes to 5. Room
    // for one cannot hold both ends and keeps the first.
    const Case cases[] = {
        {5, 10, {0, 1, 2, 3, 4}},       {10, 3, {0, 5, 9}}, {7, 1, {0}}, {0, 4, {}}, {9, 0, {}},
        {101, 5, {0, 25, 50, 75, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpreadPositions(c.count, c.most), c.positions) << c.count << " " << c.most;
    }
}

}  // namespace
}  // namespace tesselo::analysis
