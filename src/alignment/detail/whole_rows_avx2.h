// One row of compS's score and trace tables on the whole weights, 8 cells a step in 32-bit
// lanes. Include only from a file compiled for AVX2 or above.
//
// Within a row each cell takes the cell to its left, which a plain vector cannot follow.
// On whole numbers the left moves fold into a running maximum: with x(j) the best of the
// diagonal and the move from above (and 0 in local mode) and S(j) the sum of B's costs up to
// j, the cell is c(j) = max over k <= j of x(k) - (S(j) - S(k)), so c(j) + S(j) is the running
// maximum of x(k) + S(k). Whole sums are exact, so every value is the double path's, and the
// trace takes the same comparisons (diagonal, then from above, then from the left; a local
// path starts where the value is 0).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "alignment/detail/simd_kernels.h"

namespace tesselo::alignment::detail {
namespace {

inline __m256i LoadU(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Lane L takes lane L - k; the first k lanes take `low`.
template <int k>
inline __m256i ShiftUp(__m256i x, __m256i low) {
    const __m256i idx = _mm256_setr_epi32(0, 1 - k < 0 ? 0 : 1 - k, 2 - k < 0 ? 0 : 2 - k,
                                          3 - k < 0 ? 0 : 3 - k, 4 - k < 0 ? 0 : 4 - k,
                                          5 - k < 0 ? 0 : 5 - k, 6 - k < 0 ? 0 : 6 - k, 7 - k);
    constexpr int kMask = (1 << k) - 1;
    return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(x, idx), low, kMask);
}

inline __m256i Last(__m256i x) { return _mm256_permutevar8x32_epi32(x, _mm256_set1_epi32(7)); }

template <bool kLocal>
void FillWholeRowOf(const WholeRow& row) {
    // The row's arrays as locals, so that the stores cannot make the compiler reload them.
    const WholeRow r = row;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_set1_epi32(-(1 << 30));
    const __m256i ca = _mm256_set1_epi32(r.ca);
    // c(j - 1) + S(j - 1), broadcast.
    __m256i runCarry = _mm256_set1_epi32(r.cur[r.first - 1] + r.cbSum[r.first - 1]);
    __m256i leftCarry = _mm256_set1_epi32(r.cur[r.first - 1]);
    __m256i bestLanes = leftCarry;  // local mode: the row's best so far, lane by lane
    std::int32_t bestTail = r.cur[0];
    bool carryChanged = false;
    for (int j = r.first; j <= r.b; j += 8) {
        if (j > r.last && !carryChanged) {
            break;
        }
        const __m256i up = LoadU(r.up + j);
        __m256i d = _mm256_add_epi32(LoadU(r.up + j - 1), LoadU(r.prof + j));
        if (r.bar != nullptr) {
            const __m256i barred = _mm256_cmpgt_epi32(
                _mm256_cvtepu8_epi32(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.bar + j - 1))),
                zero);
            d = _mm256_blendv_epi8(d, low, barred);
        }
        const __m256i u = _mm256_sub_epi32(up, ca);
        const __m256i du = _mm256_max_epi32(d, u);
        __m256i x = du;
        if constexpr (kLocal) {
            x = _mm256_max_epi32(x, zero);
        }
        const __m256i sum = LoadU(r.cbSum + j);
        __m256i z = _mm256_add_epi32(x, sum);
        z = _mm256_max_epi32(z, ShiftUp<1>(z, low));
        z = _mm256_max_epi32(z, ShiftUp<2>(z, low));
        z = _mm256_max_epi32(z, ShiftUp<4>(z, low));
        // The carry into the next step does not wait for this step's cells.
        const __m256i carryIn = runCarry;
        runCarry = _mm256_max_epi32(runCarry, Last(z));
        z = _mm256_max_epi32(z, carryIn);
        const __m256i c = _mm256_sub_epi32(z, sum);
        const __m256i l = _mm256_sub_epi32(ShiftUp<1>(c, leftCarry), LoadU(r.cb + j));
        leftCarry = Last(c);
        __m256i code = _mm256_set1_epi32(1);
        code = _mm256_blendv_epi8(code, _mm256_set1_epi32(2), _mm256_cmpgt_epi32(u, d));
        code = _mm256_blendv_epi8(code, _mm256_set1_epi32(3), _mm256_cmpgt_epi32(l, du));
        if constexpr (kLocal) {
            code = _mm256_and_si256(code, _mm256_cmpgt_epi32(c, zero));
        }
        // The codes' low bytes, in order.
        const __m256i bytes = _mm256_shuffle_epi8(
            code, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,
                                   4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        const __m128i codes8 =
            _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        if (r.changed != nullptr) {
            const int cells = r.b + 1 - j < 8 ? r.b + 1 - j : 8;
            unsigned bits = ~static_cast<unsigned>(_mm256_movemask_ps(
                                _mm256_castsi256_ps(_mm256_cmpeq_epi32(c, LoadU(r.cur + j))))) &
                            ((1u << cells) - 1);
            carryChanged = (bits >> (cells - 1) & 1u) != 0;
            for (; bits != 0; bits &= bits - 1) {
                r.changed[(*r.changedCount)++] = j + __builtin_ctz(bits);
            }
        }
        if (j + 8 <= r.b + 1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.cur + j), c);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(r.from + j), codes8);
            if constexpr (kLocal) {
                bestLanes = _mm256_max_epi32(bestLanes, c);
            }
        } else {
            alignas(32) std::int32_t cs[8];
            alignas(16) std::uint8_t fs[16];
            _mm256_store_si256(reinterpret_cast<__m256i*>(cs), c);
            _mm_store_si128(reinterpret_cast<__m128i*>(fs), codes8);
            for (int k = 0; j + k <= r.b; ++k) {
                r.cur[j + k] = cs[k];
                r.from[j + k] = fs[k];
                bestTail = cs[k] > bestTail ? cs[k] : bestTail;
            }
        }
    }
    if (r.rowMax == nullptr) {
        return;
    }
    if constexpr (kLocal) {
        // The row's best value and its first column (columns past b are left out).
        alignas(32) std::int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), bestLanes);
        std::int32_t bestValue = bestTail;
        for (const std::int32_t v : lanes) {
            bestValue = v > bestValue ? v : bestValue;
        }
        const __m256i wanted = _mm256_set1_epi32(bestValue);
        int arg = 0;
        for (; arg + 8 <= r.b + 1; arg += 8) {
            const int hits = _mm256_movemask_ps(
                _mm256_castsi256_ps(_mm256_cmpeq_epi32(LoadU(r.cur + arg), wanted)));
            if (hits != 0) {
                arg += __builtin_ctz(static_cast<unsigned>(hits));
                break;
            }
        }
        while (r.cur[arg] != bestValue) {
            ++arg;
        }
        *r.rowMax = static_cast<double>(bestValue) * r.step;
        *r.rowArg = arg;
    } else {
        *r.rowMax = static_cast<double>(r.cur[0]) * r.step;
        *r.rowArg = 0;
    }
}

inline void FillWholeRow(const WholeRow& r) {
    if (r.local) {
        FillWholeRowOf<true>(r);
    } else {
        FillWholeRowOf<false>(r);
    }
}

// 16 cells a step in saturating 16-bit lanes. The running maximum goes by windows: after the
// steps of 1, 2, 4 and 8 lanes each cell holds the best of the moves from the cells of its
// step, and the cell before the step adds the rest.
inline __m256i LoadU16(const std::int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Lane L takes lane L - k (k < 8); the first k lanes take the last k of prev.
template <int k>
inline __m256i Up16(__m256i x, __m256i prev) {
    return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(prev, x, 0x21), 16 - 2 * k);
}

// Every lane takes lane 15.
inline __m256i Broadcast15(__m256i x) {
    const __m256i hi = _mm256_permute2x128_si256(x, x, 0x11);
    return _mm256_shuffle_epi8(hi, _mm256_set1_epi16(0x0F0E));
}

template <bool kLocal>
void FillWholeRow16Of(const WholeRow16& row) {
    const WholeRow16 r = row;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_set1_epi16(-32768);
    const __m256i ca = _mm256_set1_epi16(r.ca);
    __m256i carry = _mm256_set1_epi16(r.cur[r.first - 1]);  // c(j - 1), broadcast
    __m256i bestLanes = carry;
    bool carryChanged = false;
    for (int j = r.first; j <= r.b; j += 16) {
        if (j > r.last && !carryChanged) {
            break;
        }
        const __m256i up = LoadU16(r.up + j);
        __m256i d = _mm256_adds_epi16(LoadU16(r.up + j - 1), LoadU16(r.prof + j));
        if (r.bar != nullptr) {
            const __m256i barred = _mm256_cmpgt_epi16(
                _mm256_cvtepu8_epi16(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.bar + j - 1))),
                zero);
            d = _mm256_blendv_epi8(d, low, barred);
        }
        const __m256i u = _mm256_subs_epi16(up, ca);
        const __m256i du = _mm256_max_epi16(d, u);
        __m256i z = du;
        if constexpr (kLocal) {
            z = _mm256_max_epi16(z, zero);
        }
        z = _mm256_max_epi16(z, _mm256_subs_epi16(Up16<1>(z, low), LoadU16(r.win[0] + j)));
        z = _mm256_max_epi16(z, _mm256_subs_epi16(Up16<2>(z, low), LoadU16(r.win[1] + j)));
        z = _mm256_max_epi16(z, _mm256_subs_epi16(Up16<4>(z, low), LoadU16(r.win[2] + j)));
        z = _mm256_max_epi16(
            z, _mm256_subs_epi16(_mm256_permute2x128_si256(z, low, 0x02), LoadU16(r.win[3] + j)));
        const __m256i c = _mm256_max_epi16(z, _mm256_subs_epi16(carry, LoadU16(r.win[4] + j)));
        const __m256i l = _mm256_subs_epi16(Up16<1>(c, carry), LoadU16(r.cb + j));
        carry = Broadcast15(c);
        // 1, 2 where from above wins (1 minus the all-ones compare), 3 where from the left.
        __m256i code = _mm256_sub_epi16(_mm256_set1_epi16(1), _mm256_cmpgt_epi16(u, d));
        code = _mm256_max_epi16(code,
                                _mm256_and_si256(_mm256_cmpgt_epi16(l, du), _mm256_set1_epi16(3)));
        if constexpr (kLocal) {
            code = _mm256_and_si256(code, _mm256_cmpgt_epi16(c, zero));
        }
        const __m128i codes16 =
            _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(code, zero), 0x08));
        if (r.changed != nullptr) {
            const int cells = r.b + 1 - j < 16 ? r.b + 1 - j : 16;
            // Two bits a lane; the low one of each stands for it.
            unsigned bits = ~static_cast<unsigned>(
                                _mm256_movemask_epi8(_mm256_cmpeq_epi16(c, LoadU16(r.cur + j)))) &
                            0x55555555u & (cells == 16 ? ~0u : (1u << (2 * cells)) - 1);
            carryChanged = (bits >> (2 * cells - 2) & 1u) != 0;
            for (; bits != 0; bits &= bits - 1) {
                r.changed[(*r.changedCount)++] = j + __builtin_ctz(bits) / 2;
            }
        }
        if (j + 16 <= r.b + 1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.cur + j), c);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(r.from + j), codes16);
            if constexpr (kLocal) {
                bestLanes = _mm256_max_epi16(bestLanes, c);
            }
        } else {
            // The last step: the cells past b (the next row's first ones, or the tables'
            // spare room) keep what they hold.
            const __m256i inside = _mm256_cmpgt_epi16(
                _mm256_set1_epi16(static_cast<short>(r.b + 1 - j)),
                _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
            const __m128i insideBytes = _mm_packs_epi16(_mm256_castsi256_si128(inside),
                                                        _mm256_extracti128_si256(inside, 1));
            auto* cur = reinterpret_cast<__m256i*>(r.cur + j);
            auto* from = reinterpret_cast<__m128i*>(r.from + j);
            _mm256_storeu_si256(cur, _mm256_blendv_epi8(_mm256_loadu_si256(cur), c, inside));
            _mm_storeu_si128(from, _mm_blendv_epi8(_mm_loadu_si128(from), codes16, insideBytes));
            if constexpr (kLocal) {
                bestLanes = _mm256_max_epi16(bestLanes, _mm256_blendv_epi8(low, c, inside));
            }
        }
    }
    if (r.rowMax == nullptr) {
        return;
    }
    if constexpr (kLocal) {
        alignas(32) std::int16_t lanes[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), bestLanes);
        std::int16_t bestValue = -32768;
        for (const std::int16_t v : lanes) {
            bestValue = v > bestValue ? v : bestValue;
        }
        const __m256i wanted = _mm256_set1_epi16(bestValue);
        int arg = 0;
        for (; arg + 16 <= r.b + 1; arg += 16) {
            const int hits = _mm256_movemask_epi8(_mm256_cmpeq_epi16(LoadU16(r.cur + arg), wanted));
            if (hits != 0) {
                arg += __builtin_ctz(static_cast<unsigned>(hits)) / 2;
                break;
            }
        }
        while (r.cur[arg] != bestValue) {
            ++arg;
        }
        *r.rowMax = static_cast<double>(bestValue) * r.step;
        *r.rowArg = arg;
    } else {
        *r.rowMax = static_cast<double>(r.cur[0]) * r.step;
        *r.rowArg = 0;
    }
}

inline void FillWholeRow16(const WholeRow16& r) {
    if (r.local) {
        FillWholeRow16Of<true>(r);
    } else {
        FillWholeRow16Of<false>(r);
    }
}

}  // namespace
}  // namespace tesselo::alignment::detail
