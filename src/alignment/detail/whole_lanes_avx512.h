// The lane operations of the whole-number lane groups on AVX-512 (F and BW): 32 pairs in
// the 16-bit lanes of a 512-bit vector, the gathers 16 lanes at a time. Include only from
// a file compiled for AVX-512 F and BW.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "alignment/detail/whole_lanes.h"

namespace tesselo::alignment::detail {
namespace {

struct Avx512LaneOps {
    using V = __m512i;  // 32 lanes of 16 bits
    using I = __m512i;  // 16 lanes of 32 bits
    static constexpr int kLanes = 32;
    static constexpr int kHalf = 16;
    static constexpr __mmask32 kOdd = 0xAAAAAAAA;
    static V Load(const void* p) { return _mm512_load_si512(p); }
    static void Store(void* p, V x) { _mm512_store_si512(p, x); }
    static V Zero() { return _mm512_setzero_si512(); }
    static V Set1(short x) { return _mm512_set1_epi16(x); }
    static V Adds(V x, V y) { return _mm512_adds_epi16(x, y); }
    static V Subs(V x, V y) { return _mm512_subs_epi16(x, y); }
    static V Max(V x, V y) { return _mm512_max_epi16(x, y); }
    // b where x == y (x > y), else a.
    static V SelectEq(V a, V b, V x, V y) {
        return _mm512_mask_blend_epi16(_mm512_cmpeq_epi16_mask(x, y), a, b);
    }
    static V SelectGt(V a, V b, V x, V y) {
        return _mm512_mask_blend_epi16(_mm512_cmpgt_epi16_mask(x, y), a, b);
    }
    static I LoadI(const std::int32_t* p) { return _mm512_load_si512(p); }
    static void StoreI(std::int32_t* p, I x) { _mm512_store_si512(p, x); }
    static I Set1I(int x) { return _mm512_set1_epi32(x); }
    static I AddI(I x, I y) { return _mm512_add_epi32(x, y); }
    static I MulI(I x, I y) { return _mm512_mullo_epi32(x, y); }
    static I MinI(I x, I y) { return _mm512_min_epi32(x, y); }
    static I MaxI(I x, I y) { return _mm512_max_epi32(x, y); }
    static I GatherI(const std::int32_t* base, I idx) {
        return _mm512_i32gather_epi32(idx, base, 4);
    }
    // The low (high) 16 bits of the 32-bit lanes of lo and of hi, in the sweep's lane order.
    static V MergeLow(I lo, I hi) {
        return _mm512_mask_blend_epi16(kOdd, lo, _mm512_slli_epi32(hi, 16));
    }
    static V MergeHigh(I lo, I hi) {
        return _mm512_mask_blend_epi16(kOdd, _mm512_srli_epi32(lo, 16), hi);
    }
};

}  // namespace
}  // namespace tesselo::alignment::detail
