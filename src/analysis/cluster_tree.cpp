/*
 * Checks, reads and builds clustering trees in the signed node notation, where a negative number
 * is a leaf and a positive one an earlier row. TreeProblem is the check the other functions rely
 * on: they index by the nodes without testing them. Both builders append rows only after the rows
 * these refer to, so their results keep that order.
 */
#include "analysis/cluster_tree.h"

#include <cmath>
#include <cstddef>

namespace tesselo::analysis {
namespace {

// The argument must be at least 1, as 0 would wrap round to a huge index.
std::size_t Index(int oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// The root node of a tree: its last row, or its only leaf.
int Root(const ClusterTree& tree) {
    return tree.merge.empty() ? -1 : static_cast<int>(tree.merge.size());
}

}  // namespace

std::optional<std::string> TreeProblem(const ClusterTree& tree) {
    if (tree.leaves < 0 || (tree.leaves == 0 && !tree.merge.empty())) {
        return "a tree without leaves has rows";
    }
    if (tree.leaves > 0 && tree.merge.size() != static_cast<std::size_t>(tree.leaves - 1)) {
        return "a tree of " + std::to_string(tree.leaves) + " leaves has " +
               std::to_string(tree.merge.size()) + " rows";
    }
    if (tree.height.size() != tree.merge.size()) {
        return "the tree's heights do not fit its rows";
    }
    std::vector<bool> leafUsed(static_cast<std::size_t>(tree.leaves), false);
    std::vector<bool> rowUsed(tree.merge.size(), false);
    for (std::size_t r = 0; r < tree.merge.size(); ++r) {
        if (!std::isfinite(tree.height[r])) {
            return "row " + std::to_string(r + 1) + " of the tree has no finite height";
        }
        for (const int node : tree.merge[r]) {
            const bool leaf = node < 0;
            const int at = leaf ? -node : node;
            // Row r + 1 may join only the r rows before it, so no cycle can form. With n leaves,
            // the n - 1 rows have 2n - 2 places for n leaves and n - 2 rows below the root; as no
            // node is used twice, every place filled means none is left over.
            const int limit = leaf ? tree.leaves : static_cast<int>(r);
            std::vector<bool>& used = leaf ? leafUsed : rowUsed;
            if (at < 1 || at > limit || used[Index(at)]) {
                return "row " + std::to_string(r + 1) + " of the tree joins node " +
                       std::to_string(node) + " out of turn";
            }
            used[Index(at)] = true;
        }
    }
    return std::nullopt;
}

std::vector<int> LeafOrder(const ClusterTree& tree) {
    std::vector<int> order;
    if (tree.leaves == 0) {
        return order;
    }
    order.reserve(static_cast<std::size_t>(tree.leaves));
    // A stack of its own instead of recursion, since a tree that adds one leaf per row is as deep
    // as it has rows.
    std::vector<int> stack{Root(tree)};
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        if (node < 0) {
            order.push_back(-node);
        } else {
            const auto& row = tree.merge[Index(node)];
            // The second branch goes in first so that the first comes out first: rows {-1,-3} and
            // {-2,1} give the order 2, 1, 3.
            stack.push_back(row[1]);
            stack.push_back(row[0]);
        }
    }
    return order;
}

ClusterTree JoinTrees(const std::vector<TreePart>& parts, int leaves, double height) {
    ClusterTree joined;
    joined.leaves = leaves;
    std::vector<bool> held(static_cast<std::size_t>(leaves), false);
    std::vector<int> roots;
    for (const TreePart& part : parts) {
        // Taken before the part's rows are added: after a part of two rows, row 1 of the next part
        // becomes row 3.
        const int offset = static_cast<int>(joined.merge.size());
        auto mapped = [&](int node) {
            return node < 0 ? -part.members[Index(-node)] : node + offset;
        };
        for (std::size_t r = 0; r < part.tree.merge.size(); ++r) {
            joined.merge.push_back({mapped(part.tree.merge[r][0]), mapped(part.tree.merge[r][1])});
            joined.height.push_back(part.tree.height[r]);
        }
        for (const int item : part.members) {
            held[Index(item)] = true;
        }
        if (part.tree.leaves > 0) {
            roots.push_back(mapped(Root(part.tree)));
        }
    }
    for (int item = 1; item <= leaves; ++item) {
        if (!held[Index(item)]) {
            roots.push_back(-item);
        }
    }
    // The first new row joins two roots, each later one the row just made and the next root. With
    // three rows held and roots 2, 3 and -6, row 4 is {2,3} and row 5 is {4,-6}.
    for (std::size_t r = 1; r < roots.size(); ++r) {
        const int left = r == 1 ? roots[0] : static_cast<int>(joined.merge.size());
        joined.merge.push_back({left, roots[r]});
        joined.height.push_back(height);
    }
    return joined;
}

GroupsTree TreeOfGroups(const ClusterTree& tree, const std::vector<int>& groupOf) {
    GroupsTree out;
    // What a node of the tree stands for: nothing (no grouped item under it), one group
    // not yet made a leaf, or a node of the new tree.
    struct State {
        enum class Kind { Nothing, Group, Node } kind = Kind::Nothing;
        int value = 0;  // the group, or the new tree's node
        int size = 0;   // items of the group
    };
    // Turns a state into a node of the new tree. For a group this adds a leaf, so it must run once
    // per state.
    auto made = [&](State s) -> std::optional<int> {
        if (s.kind == State::Kind::Group) {
            out.leafGroup.push_back(s.value);
            out.leafSize.push_back(s.size);
            return -static_cast<int>(out.leafGroup.size());
        }
        if (s.kind == State::Kind::Node) {
            return s.value;
        }
        return std::nullopt;
    };
    auto leafState = [&](int item) {
        const int g = Index(item) < groupOf.size() ? groupOf[Index(item)] : 0;
        return g > 0 ? State{State::Kind::Group, g, 1} : State{};
    };
    std::vector<State> rows(tree.merge.size());
    for (std::size_t r = 0; r < tree.merge.size(); ++r) {
        const auto [a, b] = tree.merge[r];
        const State x = a < 0 ? leafState(-a) : rows[Index(a)];
        const State y = b < 0 ? leafState(-b) : rows[Index(b)];
        // One group on both sides stays open, to grow into the largest subtree it fills.
        if (x.kind == State::Kind::Group && y.kind == State::Kind::Group && x.value == y.value) {
            rows[r] = {State::Kind::Group, x.value, x.size + y.size};
            continue;
        }
        const auto left = made(x);
        const auto right = made(y);
        if (left && right) {
            out.tree.merge.push_back({*left, *right});
            out.tree.height.push_back(tree.height[r]);
            rows[r] = {State::Kind::Node, static_cast<int>(out.tree.merge.size()), 0};
        } else if (left || right) {
            // With one side empty the row vanishes and the other side moves up as a finished node.
            // A group passed up so no longer grows, and meeting more of its items later gives a
            // second leaf.
            rows[r] = {State::Kind::Node, left ? *left : *right, 0};
        }
    }
    if (tree.leaves > 0) {
        // A root that is still an open group has no leaf yet; this makes it.
        made(tree.merge.empty() ? leafState(1) : rows.back());
    }
    out.tree.leaves = static_cast<int>(out.leafGroup.size());
    return out;
}

std::vector<int> SpreadPositions(int count, int most) {
    std::vector<int> positions;
    const int m = std::max(0, std::min(count, most));
    for (int k = 0; k < m; ++k) {
        // Ten items and four places give 0, 3, 6 and 9. A single place is 0, which avoids dividing
        // by m - 1. As m is at most count, steps are at least 1 and no position repeats.
        positions.push_back(
            m == 1 ? 0
                   : static_cast<int>(std::lround(static_cast<double>(k) * (count - 1) / (m - 1))));
    }
    return positions;
}

}  // namespace tesselo::analysis
