#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "alignment/aligned_pair.h"
#include "analysis/cluster_tree.h"

namespace tesselo::analysis {

// One comparison unit: a stretch of a chant's NeumeSeq.
struct Unit {
    std::int16_t chantIndex = 0;  // 1-based index into the Corpus
    std::int32_t start = 0;       // neumes of the chant before the unit
    std::int32_t length = 0;
    std::int16_t verseNumber = 0;
    std::int16_t phraseNumber = 0;
    bool operator==(const Unit&) const = default;
};

// A cluster table as the statistics server returns it: rows of (group, member, height).
struct ClusterRow {
    double group = 0;
    double member = 0;  // 1-based index into ClusterLabels and the UnitTable
    double height = 0;
};
using ClusterTable = std::vector<ClusterRow>;

// What the plots of a clustering draw: its tree of every clustered item and the
// normalised scores of a spread of at most a few hundred of them, so that the plots
// need neither the pair scores (released once R holds them) nor R's workspace.
struct ClusterPlotData {
    ClusterTree tree;            // leaves are the items, numbered as ClusterLabels
    double lim = 0;              // the Cluster Limit (0..1) the groups were cut at
    std::vector<int> heatItems;  // the items of the heat map, in the tree's leaf order
    std::vector<double> heat;    // their scores, heatItems.size() squared, column-major
    bool operator==(const ClusterPlotData&) const = default;
};

// The two results of a clustering: every member of every cluster (the server's "arr")
// and the representative members (its "arr2"). Either is empty when the clustering
// did not produce it; so are the plot data.
enum class ClusterSlot { AllMembers, Representatives };
struct ClusterResultTables {
    std::optional<ClusterTable> allMembers;
    std::optional<ClusterTable> representatives;
    ClusterPlotData plots;

    std::optional<ClusterTable>& operator[](ClusterSlot slot) {
        return slot == ClusterSlot::AllMembers ? allMembers : representatives;
    }
    const std::optional<ClusterTable>& operator[](ClusterSlot slot) const {
        return slot == ClusterSlot::AllMembers ? allMembers : representatives;
    }
    void Reset() {
        allMembers.reset();
        representatives.reset();
        plots = {};
    }
};

// Entry (I, K) of an upper-triangular U x U table, K >= I, both 1-based. Only the
// diagonal and the cells above it are stored, column after column (K = 1, 2, ...; in a
// column I = 1..K), so that column K of the table is one contiguous run of K cells, as
// the upper part of a column of R's column-major matrix is.
template <typename T>
struct PairTable {
    int U = 0;
    std::vector<T> cells;

    static std::size_t CellCount(int units) {
        const auto n = static_cast<std::size_t>(units);
        return n * (n + 1) / 2;
    }
    void Reset(int units) {
        U = units;
        cells.assign(CellCount(units), T{});
    }
    // Gives the memory back (a cleared vector keeps its capacity).
    void Release() {
        U = 0;
        std::vector<T>().swap(cells);
    }
    // A cell below the diagonal does not exist: writing one throws, reading one gives
    // the empty value.
    T& at(int i, int k) {
        if (k < i) {
            throw std::out_of_range("PairTable: no cell below the diagonal");
        }
        return cells[Index(i, k)];
    }
    const T& at(int i, int k) const {
        static const T empty{};
        return k < i ? empty : cells[Index(i, k)];
    }
    // Column K's stored cells (I = 1..K).
    std::span<const T> Column(int k) const {
        return {cells.data() + Index(1, k), static_cast<std::size_t>(k)};
    }

private:
    static std::size_t Index(int i, int k) {
        const auto column = static_cast<std::size_t>(k - 1);
        return column * (column + 1) / 2 + static_cast<std::size_t>(i - 1);
    }
};

// The results of the last analysis.
struct AnalysisState {
    std::vector<Unit> UnitTable;          // UnitTable[u - 1] is unit u
    std::vector<std::string> UnitLabels;  // 1..U
    std::vector<std::int16_t> AlignedUnitChants;
    std::string SingleChantName;
    PairTable<double> PairScores;
    PairTable<std::vector<alignment::AlignmentPairs>> PairMatches;
    PairTable<std::vector<double>> MatchScores;
    bool MatchTablesMade = false;            // PairMatches / MatchScores belong to a request
    std::vector<std::string> ClusterLabels;  // 1..N
    ClusterResultTables ClusterResults;
};

}  // namespace tesselo::analysis
