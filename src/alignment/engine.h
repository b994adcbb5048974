#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "alignment/aligned_pair.h"
#include "alignment/mask_rule.h"
#include "alignment/scoring.h"

namespace tesselo::alignment {

namespace detail {
struct ScoreWork;
}

// The best alignment found by compS or recompS: its end cell as the numbers of neumes
// of A and of B consumed, and its score (larger is better).
struct BestAlignment {
    int endB = 0;
    int endA = 0;
    double score = 0.0;
    bool operator==(const BestAlignment&) const = default;
};

// What unravel reports besides the pairs: how many it wrote and the first aligned cell
// of the path (i, j), or (0, 0) when the path has no aligned pair.
struct UnravelResult {
    int count = 0;
    int r1 = 0;
    int r2 = 0;
    bool operator==(const UnravelResult&) const = default;
};

// Two sequences of neume types, for the score-only batch.
struct SequencePair {
    std::span<const std::int32_t> A;
    std::span<const std::int32_t> B;
};

// Which instruction set the score-only paths use. Auto takes the best the processor has;
// a level the processor lacks falls back to the best one below it.
enum class SimdLevel { Scalar, Avx2, Avx512, Auto };
// The best level this processor supports.
SimdLevel SupportedSimdLevel();
// The name of a level: "scalar", "avx2", "avx512".
const char* SimdLevelName(SimdLevel level);

// The alignment engine. It owns its score table M, trace table T and Mask, of
// (a + 1)(b + 1), (a + 1)(b + 1) and a x b cells for the current pair, and reuses their
// memory from pair to pair. One engine serves one thread.
//
// Cell (i, j) stands for the first i neumes of A and the first j of B consumed. An aligned
// pair (x, y) adds Similarity(x, y); a neume left unaligned subtracts its insertion cost.
// Ties are broken the same way every time: the trace prefers the diagonal, then a gap in B
// (A's neume left out), then a gap in A; the best end cell is the first in row-major order.
//
// When every weight is a whole multiple of one step (Scoring::IsWhole) and a pair's values
// fit, compS fills its tables and the score-only paths score on whole numbers in vector
// lanes; the values are the same doubles as on the scalar path, bit for bit. M then holds
// the whole numbers themselves, in 16 or 32 bits, and recompS works on them.
//
// A pair is used as NextBestAlignments uses it: compS, then passes of unravel and recompS.
// recompS updates M and T in place; after it returns they hold exactly what a
// recomputation of duplicates would hold, so no caller needs copies of the tables.
class AlignmentEngine {
public:
    explicit AlignmentEngine(SimdLevel level = SimdLevel::Auto);
    ~AlignmentEngine();
    AlignmentEngine(AlignmentEngine&&) noexcept;
    AlignmentEngine& operator=(AlignmentEngine&&) noexcept;

    // Makes M and T for sequences of lengths a and b, all zero, and clears the Mask.
    // compS sizes the tables itself, so calling this first is optional.
    void SizeMatrices(int a, int b);

    // Aligns A with B, filling M and T, and clears the Mask for the pair's passes.
    // The Scoring must stay alive while the pair's passes last.
    BestAlignment compS(std::span<const std::int32_t> A, std::span<const std::int32_t> B,
                        const Scoring& scoring, AlignmentMode mode);

    // Traces the alignment that ends at (endA, endB) back to its start, writes one pair per
    // move into pairs (from the end back; a side with no neume is 0, the other side has its
    // offset added) and marks the aligned cells in the Mask. The pairs never exceed a + b.
    UnravelResult unravel(int endA, int endB, AlignmentPairs& pairs, int offsetA, int offsetB);

    // The next best alignment: recomputes M and T with the masked cells barred to diagonal
    // moves (BarAlignedCells), or with every column that holds a masked cell barred to
    // diagonal moves (BarMaskedColumns), and returns its end cell and score. Only the cells
    // that the new mask can change are recomputed: from the cells masked since M and T were
    // last computed (the engine keeps them, so (r1, r2), where the last path's aligned cells
    // begin, is taken as unravel returned it and needs no checking), downwards and to the
    // right, and under BarMaskedColumns also the cells above them in a newly barred column.
    // The result equals a recomputation of the whole tables. When the best remaining
    // alignment has no aligned pair the score is minus infinity.
    BestAlignment recompS(int r1, int r2, MaskRule rule);

    // The best score of A against B without a trace table (the tables are untouched).
    double Score(std::span<const std::int32_t> A, std::span<const std::int32_t> B,
                 const Scoring& scoring, AlignmentMode mode);
    // Best scores of many pairs at once: scores[k] for pairs[k]. Equal to Score, pair by pair.
    void ScoreBatch(std::span<const SequencePair> pairs, const Scoring& scoring, AlignmentMode mode,
                    std::span<double> scores);

    SimdLevel Level() const { return level_; }
    // The current pair's tables, for inspection.
    int LengthA() const { return a_; }
    int LengthB() const { return b_; }
    double M(int i, int j) const;
    int T(int i, int j) const { return t_[Cell(i, j)]; }
    bool Masked(int i, int j) const { return mask_[MaskCell(i, j)] != 0; }

    // The codes of T: where the path into a cell comes from.
    static constexpr std::uint8_t kStart = 0;     // the path starts here (not part of it)
    static constexpr std::uint8_t kDiagonal = 1;  // A's neume i aligned with B's neume j
    static constexpr std::uint8_t kGapInB = 2;    // A's neume i left unaligned
    static constexpr std::uint8_t kGapInA = 3;    // B's neume j left unaligned

private:
    std::size_t Cell(int i, int j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(b_ + 1) +
               static_cast<std::size_t>(j);
    }
    std::size_t MaskCell(int i, int j) const {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(b_) +
               static_cast<std::size_t>(j - 1);
    }
    // How M holds its values: doubles, or the whole numbers of Scoring's whole weights.
    enum class Values : std::uint8_t { Doubles, Whole16, Whole32 };
    template <class V>
    V* Table();
    template <class V>
    const V* Table() const;
    void Prepare(std::span<const std::int32_t> A, std::span<const std::int32_t> B,
                 const Scoring& scoring, AlignmentMode mode);
    void SizeValues();
    template <class V>
    void ComputeBorders();
    void ComputeAll(std::optional<MaskRule> rule);
    template <class V>
    void ComputeRows(std::optional<MaskRule> rule);
    template <class V>
    bool RecomputeCell(int i, int j, MaskRule rule);
    void RecomputeChanged(MaskRule rule);
    template <class V>
    void RecomputeChangedOf(MaskRule rule);
    template <class V>
    void RescanRow(int i);
    // The bars of row i's diagonal moves for the vector rows: bars[j - 1] for column j.
    const std::uint8_t* BarsOf(MaskRule rule, int i) const;
    BestAlignment FindBest() const;
    bool HasAlignedPair(int endA, int endB) const;

    SimdLevel level_;
    const Scoring* scoring_ = nullptr;
    AlignmentMode mode_ = AlignmentMode::Subsequences;
    bool computed_ = false;
    int a_ = 0;
    int b_ = 0;
    std::optional<MaskRule> tablesRule_;  // the rule M and T were computed under; none: no mask
    std::vector<std::int32_t> aIdx_;      // 1..a: internal type index of A's neumes
    std::vector<std::int32_t> bIdx_;      // 1..b
    std::vector<double> ca_;              // 1..a: insertion cost of A's neume i
    std::vector<double> cb_;              // 1..b
    std::vector<std::int32_t> caWhole_;   // 1..a: the same as whole numbers (whole tables)
    std::vector<std::int32_t> cbWhole_;   // 1..b
    Values values_ = Values::Doubles;
    std::vector<double> m_;          // M in doubles, or ...
    std::vector<std::int16_t> m16_;  // ... in whole numbers of 16 bits, or ...
    std::vector<std::int32_t> m32_;  // ... of 32 bits (each with room for the vector reads)
    std::vector<std::uint8_t> t_;
    std::vector<std::uint8_t> mask_;
    std::vector<std::uint8_t> columnMasked_;  // 1..b: the column holds a masked cell
    std::vector<std::uint8_t> columnBarred_;  // 1..b: barred in M and T (BarMaskedColumns)
    struct CellRef {
        int i;
        int j;
    };
    std::vector<CellRef> pending_;  // cells masked since M and T were computed
    std::vector<double> rowMax_;    // local mode: the best value of each row ...
    std::vector<int> rowArg_;       // ... and its first column
    // Work space of the recomputation and the score-only paths.
    std::vector<CellRef> seeds_;
    std::vector<int> changedPrev_;
    std::vector<int> changedCur_;
    std::vector<std::uint8_t> candidate_;
    std::unique_ptr<detail::ScoreWork> scoreWork_;
};

}  // namespace tesselo::alignment
