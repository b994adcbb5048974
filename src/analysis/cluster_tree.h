#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tesselo::analysis {

// A clustering tree as R's hclust holds it: row r (from 1) of `merge` joins two nodes at
// height[r - 1], a node being -j for leaf j (from 1) or +k for the node made by row k < r.
// The last row is the root. A tree of one leaf has no rows.
struct ClusterTree {
    int leaves = 0;
    std::vector<std::array<int, 2>> merge;
    std::vector<double> height;
    bool operator==(const ClusterTree&) const = default;
};

// Why rows do not make a tree of `leaves` leaves (a leaf or row out of range or used
// twice, a row left over, heights missing or not finite); nothing when they do.
std::optional<std::string> TreeProblem(const ClusterTree& tree);

// The leaves from left to right: each node's first branch before its second, as a
// dendrogram draws them.
std::vector<int> LeafOrder(const ClusterTree& tree);

// A tree of some of the items with its leaves' items: members[j - 1] is leaf j's item.
struct TreePart {
    ClusterTree tree;
    std::vector<int> members;
};

// One tree of items 1..leaves from trees of disjoint parts of them: the parts in the
// order given, then each item that no part holds as a leaf of its own, joined one after
// the other at `height`. Items of different connected components have no similarity,
// so their trees meet at the top dissimilarity.
ClusterTree JoinTrees(const std::vector<TreePart>& parts, int leaves, double height);

// The tree of the groups: each largest subtree whose items all belong to one group
// (groupOf[item - 1] > 0) becomes one leaf, and the items of no group (0) are left out,
// so that the tree above the cut stays readable for thousands of items.
struct GroupsTree {
    ClusterTree tree;
    std::vector<int> leafGroup;  // leafGroup[j - 1] is the group of leaf j
    std::vector<int> leafSize;   // and the number of its items
};
GroupsTree TreeOfGroups(const ClusterTree& tree, const std::vector<int>& groupOf);

// At most `most` positions of 0..count - 1, spread evenly and always holding the first
// and the last, ascending.
std::vector<int> SpreadPositions(int count, int most);

}  // namespace tesselo::analysis
