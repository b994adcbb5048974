#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tesselo::corpus {
class MySSS;
}

namespace tesselo::parameters {

// The matching parameters: InsertionCosts (1..n) and SimilarityMatrix (n x n),
// both indexed by neume type, with the file they came from and the grid data
// source that holds the user's edits.
struct MatchingParameters {
    int n = 0;
    std::vector<double> InsertionCosts;  // InsertionCosts[k - 1] is type k
    // Element (r, c) at (r - 1) + (c - 1) * n: the first index varies fastest.
    std::vector<double> SimilarityMatrix;
    std::string CurrentParameterFile;           // the path last read successfully, as given
    std::shared_ptr<corpus::MySSS> DataSource;  // the current grid data source, if any
    // The tables as last read from a file or saved to one (unsaved_weights.h).
    struct SavedTables {
        std::vector<double> InsertionCosts;
        std::vector<double> SimilarityMatrix;
    };
    SavedTables Saved;

    void Resize(int types) {
        n = types;
        InsertionCosts.assign(static_cast<std::size_t>(n), 0.0);
        SimilarityMatrix.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    }
    double& Cost(int k) { return InsertionCosts[static_cast<std::size_t>(k - 1)]; }
    double Cost(int k) const { return InsertionCosts[static_cast<std::size_t>(k - 1)]; }
    double& Sim(int r, int c) { return SimilarityMatrix[Offset(r, c)]; }
    double Sim(int r, int c) const { return SimilarityMatrix[Offset(r, c)]; }

private:
    std::size_t Offset(int r, int c) const {
        return static_cast<std::size_t>(r - 1) +
               static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(n);
    }
};

}  // namespace tesselo::parameters
