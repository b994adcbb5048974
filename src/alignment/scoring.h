#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "alignment/alignment_mode.h"

namespace tesselo::alignment {

// The mode of the codes (1, 0), (1, 2) or (0, 1); throws std::invalid_argument otherwise.
AlignmentMode ModeFromCodes(int code1, int code2);

// The weights of every alignment, prepared once for many pairs: the similarity of two
// neume types and the insertion cost of each, with the unknown type (TypeIndex 0, or
// any index outside 1..n) added as a type that costs nothing to leave out and that,
// aligned with another type, loses that type's cost (with itself it scores 0).
class Scoring {
public:
    // No types at all: every neume is of the unknown type.
    Scoring() : Scoring({}, {}, 0) {}
    // similarityMatrix: n x n, element (r, c) at (r - 1) + (c - 1) * n; insertionCosts:
    // entry k - 1 for type k. Throws std::invalid_argument when a table is too short
    // or holds a value that is not a finite number.
    Scoring(std::span<const double> similarityMatrix, std::span<const double> insertionCosts,
            int n);

    int TypeCount() const { return n_; }
    // The internal index of a type: the type itself for 1..n, 0 for anything else.
    int Index(std::int32_t type) const { return type >= 1 && type <= n_ ? type : 0; }
    // Similarity and cost by internal index (0..n). Index n + 1 pads the vector lanes:
    // it never aligns (minus infinity) and costs plus infinity.
    double Similarity(int r, int c) const {
        return sim_[static_cast<std::size_t>(r) * Stride() + static_cast<std::size_t>(c)];
    }
    double Cost(int k) const { return costs_[static_cast<std::size_t>(k)]; }
    // Row r of the similarities by internal index: Row(r)[c] is Similarity(r, c).
    const double* Row(int r) const { return sim_.data() + static_cast<std::size_t>(r) * Stride(); }
    std::size_t Stride() const { return static_cast<std::size_t>(n_) + 2; }
    int PadIndex() const { return n_ + 1; }
    const double* Table() const { return sim_.data(); }
    const double* Costs() const { return costs_.data(); }
    bool HasNegativeCost() const { return negativeCost_; }

    // The weights as whole numbers, when every one is a whole multiple of one step (a power
    // of two times a whole number, so that the doubles of every sum are exact): weight =
    // whole weight x step. The pad entries hold kWholePad (similarity minus it, cost plus).
    bool IsWhole() const { return whole_; }
    double WholeStep() const { return step_; }
    const std::int32_t* WholeTable() const { return wholeSim_.data(); }
    const std::int32_t* WholeCosts() const { return wholeCosts_.data(); }
    // The largest whole weight by magnitude, and the largest gain of one move (0, a
    // similarity, or a negated cost).
    std::int64_t WholeMaxMagnitude() const { return maxMagnitude_; }
    std::int64_t WholeMaxGain() const { return maxGain_; }
    static constexpr std::int32_t kWholePad = 1 << 26;
    // The similarities of two rows at once, for few types (else null): entry
    // (r1 Stride + r2) Stride + c holds Similarity(r1, c) in its low 16 bits and
    // Similarity(r2, c) in its high 16 bits, as whole numbers clamped to 16 bits.
    const std::int32_t* WholeRowPairs() const {
        return wholeRowPairs_.empty() ? nullptr : wholeRowPairs_.data();
    }
    // The costs of two types at once, where WholeRowPairs is there (else null): entry
    // c1 Stride + c2 holds Cost(c1) in its low 16 bits and Cost(c2) in its high 16 bits, as
    // whole numbers clamped to 16 bits.
    const std::int32_t* WholeCostPairs() const {
        return wholeCostPairs_.empty() ? nullptr : wholeCostPairs_.data();
    }
    // The whole table by columns, for the profiles of the striped kernels: entry
    // c Stride + r holds Similarity(r, c) as a whole number, clamped to 16 bits in
    // WholeColumns16 and to the 32-bit lanes' range (2^29) in WholeColumns32.
    const std::int16_t* WholeColumns16() const { return wholeColumns16_.data(); }
    const std::int32_t* WholeColumns32() const { return wholeColumns32_.data(); }

private:
    int n_ = 0;
    bool negativeCost_ = false;
    std::vector<double> sim_;    // (n + 2) x (n + 2), row-major by internal index
    std::vector<double> costs_;  // 0..n + 1
    bool whole_ = false;
    double step_ = 1.0;
    std::int64_t maxMagnitude_ = 0;
    std::int64_t maxGain_ = 0;
    std::vector<std::int32_t> wholeSim_;
    std::vector<std::int32_t> wholeCosts_;
    std::vector<std::int32_t> wholeRowPairs_;
    std::vector<std::int32_t> wholeCostPairs_;
    std::vector<std::int16_t> wholeColumns16_;
    std::vector<std::int32_t> wholeColumns32_;

    void FindWholeWeights();
};

}  // namespace tesselo::alignment
