// The lane operations of the whole-number lane groups on AVX2: 16 pairs in the 16-bit
// lanes of a 256-bit vector, the gathers 8 lanes at a time. Include only from a file
// compiled for AVX2 or above.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "alignment/detail/whole_lanes.h"

namespace tesselo::alignment::detail {
namespace {

struct Avx2LaneOps {
    using V = __m256i;  // 16 lanes of 16 bits
    using I = __m256i;  // 8 lanes of 32 bits
    static constexpr int kLanes = 16;
    static constexpr int kHalf = 8;
    static V Load(const void* p) { return _mm256_load_si256(static_cast<const __m256i*>(p)); }
    static void Store(void* p, V x) { _mm256_store_si256(static_cast<__m256i*>(p), x); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V Set1(short x) { return _mm256_set1_epi16(x); }
    static V Adds(V x, V y) { return _mm256_adds_epi16(x, y); }
    static V Subs(V x, V y) { return _mm256_subs_epi16(x, y); }
    static V Max(V x, V y) { return _mm256_max_epi16(x, y); }
    // b where x == y (x > y), else a.
    static V SelectEq(V a, V b, V x, V y) {
        return _mm256_blendv_epi8(a, b, _mm256_cmpeq_epi16(x, y));
    }
    static V SelectGt(V a, V b, V x, V y) {
        return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi16(x, y));
    }
    static I LoadI(const std::int32_t* p) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void StoreI(std::int32_t* p, I x) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), x);
    }
    static I Set1I(int x) { return _mm256_set1_epi32(x); }
    static I AddI(I x, I y) { return _mm256_add_epi32(x, y); }
    static I MulI(I x, I y) { return _mm256_mullo_epi32(x, y); }
    static I MinI(I x, I y) { return _mm256_min_epi32(x, y); }
    static I MaxI(I x, I y) { return _mm256_max_epi32(x, y); }
    static I GatherI(const std::int32_t* base, I idx) {
        return _mm256_i32gather_epi32(base, idx, 4);
    }
    // The low (high) 16 bits of the 32-bit lanes of lo and of hi, in the sweep's lane order.
    static V MergeLow(I lo, I hi) {
        return _mm256_blend_epi16(lo, _mm256_slli_epi32(hi, 16), 0xAA);
    }
    static V MergeHigh(I lo, I hi) {
        return _mm256_blend_epi16(_mm256_srli_epi32(lo, 16), hi, 0xAA);
    }
};

}  // namespace
}  // namespace tesselo::alignment::detail
