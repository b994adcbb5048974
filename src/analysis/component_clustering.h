#pragma once

#include <string>
#include <vector>

#include "analysis/clustering.h"

namespace tesselo::analysis {

// The items linked by pairs of positive normalised similarity (a positive score of two
// items whose self-scores are positive, as the clustering script normalises them),
// as connected components: each component's members ascending, the components in
// order of their first member. An item with no such pair is a component of its own.
std::vector<std::vector<int>> SimilarityComponents(const PairTable<double>& scores);

// ClusterWithServer one connected component at a time: average linkage joins no two
// groups that share no pair of positive similarity below a cut at a Cluster Limit
// above 0, so each component's sub-matrix is clustered on its own and R never holds
// more than the largest component. Components of one item are not sent. The groups
// of all components are numbered by size, largest first, equal sizes in the order of
// their components and then of their numbers within the component; members,
// heights and representatives are those of the whole matrix (the order of members
// within a group, and of groups of equal size, may differ from it, as the tree's
// leaf order does). The plot data join the components' trees at dissimilarity 1,
// largest component first. The workspace is saved before and after, as by
// ClusterWithServer; R keeps the last component's result. At a limit of 0 every item
// joins at dissimilarity 1, so the whole matrix is clustered as by ClusterWithServer.
ClusterStatus ClusterByComponents(statistics::StatisticsServer& server, const Folders& folders,
                                  PairTable<double>& scores, KeepScores keep,
                                  const std::vector<std::string>& labels,
                                  ClusterResultTables& results, const std::string& name, double lim,
                                  Ui& ui, const Progress& progress = {});

}  // namespace tesselo::analysis
