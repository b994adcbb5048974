#include "alignment/scoring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

namespace tesselo::alignment {

AlignmentMode ModeFromCodes(int code1, int code2) {
    if (code1 == 1 && code2 == 0) {
        return AlignmentMode::AlignAll;
    }
    if (code1 == 1 && code2 == 2) {
        return AlignmentMode::FreeEnd;
    }
    if (code1 == 0 && code2 == 1) {
        return AlignmentMode::Subsequences;
    }
    throw std::invalid_argument("no alignment mode has the codes " + std::to_string(code1) + ", " +
                                std::to_string(code2));
}

Scoring::Scoring(std::span<const double> similarityMatrix, std::span<const double> insertionCosts,
                 int n)
    : n_(n) {
    if (n < 0) {
        throw std::invalid_argument("negative number of neume types");
    }
    const auto types = static_cast<std::size_t>(n);
    if (insertionCosts.size() < types || similarityMatrix.size() < types * types) {
        throw std::invalid_argument("the weight tables are smaller than " + std::to_string(n) +
                                    " neume types");
    }
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::size_t pad = types + 1;
    costs_.assign(types + 2, 0.0);
    costs_[pad] = kInf;
    for (std::size_t k = 1; k <= types; ++k) {
        costs_[k] = insertionCosts[k - 1];
        if (!std::isfinite(costs_[k])) {
            throw std::invalid_argument("the insertion cost of type " + std::to_string(k) +
                                        " is not a finite number");
        }
        negativeCost_ = negativeCost_ || costs_[k] < 0.0;
    }
    const std::size_t stride = types + 2;
    sim_.assign(stride * stride, -kInf);
    for (std::size_t r = 0; r <= types; ++r) {
        for (std::size_t c = 0; c <= types; ++c) {
            double s = 0.0;
            if (r == 0 || c == 0) {
                // The unknown type under the derivation rule, with cost 0.
                s = r == c ? 0.0 : -(costs_[r] + costs_[c]);
            } else {
                s = similarityMatrix[(r - 1) + (c - 1) * types];
                if (!std::isfinite(s)) {
                    throw std::invalid_argument("the similarity of types " + std::to_string(r) +
                                                " and " + std::to_string(c) +
                                                " is not a finite number");
                }
            }
            sim_[r * stride + c] = s;
        }
    }
    FindWholeWeights();
}

// The step is 2^-k g: the least k that makes every weight whole, then the greatest common
// divisor g of the whole weights, which keeps them small for the narrow lanes.
void Scoring::FindWholeWeights() {
    constexpr int kMaxShift = 24;
    constexpr double kMaxWhole = 1 << 20;
    const std::size_t stride = Stride();
    const std::size_t pad = stride - 1;
    std::vector<double> finite;
    for (std::size_t r = 0; r < pad; ++r) {
        finite.push_back(costs_[r]);
        for (std::size_t c = 0; c < pad; ++c) {
            finite.push_back(sim_[r * stride + c]);
        }
    }
    int shift = 0;
    const auto wholeAt = [&finite](int k) {
        return std::all_of(finite.begin(), finite.end(), [k](double w) {
            const double x = std::ldexp(w, k);
            return std::abs(x) <= kMaxWhole && x == std::trunc(x);
        });
    };
    while (shift <= kMaxShift && !wholeAt(shift)) {
        ++shift;
    }
    if (shift > kMaxShift) {
        return;
    }
    std::int64_t g = 0;
    for (const double w : finite) {
        g = std::gcd(g, static_cast<std::int64_t>(std::abs(std::ldexp(w, shift))));
    }
    g = std::max<std::int64_t>(g, 1);
    const auto whole = [&](double w) {
        return static_cast<std::int32_t>(static_cast<std::int64_t>(std::ldexp(w, shift)) / g);
    };
    whole_ = true;
    step_ = std::ldexp(static_cast<double>(g), -shift);
    wholeSim_.assign(stride * stride, -kWholePad);
    wholeCosts_.assign(stride, kWholePad);
    for (std::size_t r = 0; r < pad; ++r) {
        wholeCosts_[r] = whole(costs_[r]);
        maxMagnitude_ = std::max<std::int64_t>(maxMagnitude_, std::abs(wholeCosts_[r]));
        maxGain_ = std::max<std::int64_t>(maxGain_, -wholeCosts_[r]);
        for (std::size_t c = 0; c < pad; ++c) {
            const std::int32_t s = whole(sim_[r * stride + c]);
            wholeSim_[r * stride + c] = s;
            maxMagnitude_ = std::max<std::int64_t>(maxMagnitude_, std::abs(s));
            maxGain_ = std::max<std::int64_t>(maxGain_, s);
        }
    }
    wholeColumns16_.resize(stride * stride);
    wholeColumns32_.resize(stride * stride);
    for (std::size_t r = 0; r < stride; ++r) {
        for (std::size_t c = 0; c < stride; ++c) {
            const std::int32_t w = wholeSim_[r * stride + c];
            wholeColumns16_[c * stride + r] =
                static_cast<std::int16_t>(std::clamp(w, -32768, 32767));
            wholeColumns32_[c * stride + r] = std::clamp(w, -(1 << 29), 1 << 29);
        }
    }
    constexpr std::size_t kMaxPairTable = 1 << 16;
    if (stride * stride * stride > kMaxPairTable) {
        return;
    }
    const auto clamp16 = [](std::int32_t x) {
        return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(x, -32768, 32767)));
    };
    wholeRowPairs_.resize(stride * stride * stride);
    for (std::size_t r1 = 0; r1 < stride; ++r1) {
        for (std::size_t r2 = 0; r2 < stride; ++r2) {
            for (std::size_t c = 0; c < stride; ++c) {
                const std::uint32_t lo = clamp16(wholeSim_[r1 * stride + c]);
                const std::uint32_t hi = clamp16(wholeSim_[r2 * stride + c]);
                wholeRowPairs_[(r1 * stride + r2) * stride + c] =
                    static_cast<std::int32_t>(lo | (hi << 16));
            }
        }
    }
    wholeCostPairs_.resize(stride * stride);
    for (std::size_t c1 = 0; c1 < stride; ++c1) {
        for (std::size_t c2 = 0; c2 < stride; ++c2) {
            const std::uint32_t lo = clamp16(wholeCosts_[c1]);
            const std::uint32_t hi = clamp16(wholeCosts_[c2]);
            wholeCostPairs_[c1 * stride + c2] = static_cast<std::int32_t>(lo | (hi << 16));
        }
    }
}

}  // namespace tesselo::alignment
