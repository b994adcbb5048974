// The vector kernels for AVX-512 (F and BW), compiled with -mavx512f -mavx512bw (see
// vector_kernels.h).
#include <immintrin.h>

// GCC 12's unmasked AVX-512 intrinsics start from _mm512_undefined_pd(), which it then
// reports as maybe uninitialized wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "alignment/detail/vector_kernels.h"
#include "alignment/detail/whole_kernels.h"
#include "alignment/detail/whole_lanes_avx512.h"
#include "alignment/detail/whole_ops_avx2.h"

namespace tesselo::alignment::detail {
namespace {

struct Avx512Ops {
    using V = __m512d;
    using I = __m256i;
    static constexpr int kLanes = 8;
    static V Load(const double* p) { return _mm512_load_pd(p); }
    static void Store(double* p, V x) { _mm512_store_pd(p, x); }
    static void StoreU(double* p, V x) { _mm512_storeu_pd(p, x); }
    static V Set1(double x) { return _mm512_set1_pd(x); }
    static V Zero() { return _mm512_setzero_pd(); }
    static V Add(V x, V y) { return _mm512_add_pd(x, y); }
    static V Sub(V x, V y) { return _mm512_sub_pd(x, y); }
    static V Max(V x, V y) { return _mm512_max_pd(x, y); }
    static V And(V x, V y) {
        return _mm512_castsi512_pd(
            _mm512_and_epi64(_mm512_castpd_si512(x), _mm512_castpd_si512(y)));
    }
    static I LoadI(const std::int32_t* p) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    }
    static I AddI(I x, I y) { return _mm256_add_epi32(x, y); }
    static I SetI(int x) { return _mm256_set1_epi32(x); }
    static I MulI(I x, int y) { return _mm256_mullo_epi32(x, _mm256_set1_epi32(y)); }
    static void StoreI(std::int32_t* p, I x) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), x);
    }
    static I GatherI(const std::int32_t* base, I idx) {
        return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, idx, _mm256_set1_epi32(-1),
                                           4);
    }
    // The gather merges into its destination, so it starts from a fresh zero; a mask the
    // compiler cannot see through keeps it from dropping that zero.
    static V Gather(const double* base, I idx) {
        __mmask8 all;
        asm volatile("kxnorw %0, %0, %0" : "=k"(all));
        return _mm512_mask_i32gather_pd(_mm512_setzero_pd(), all, idx, base, 8);
    }
    static bool AnyGreater(V x, V y) { return _mm512_cmp_pd_mask(x, y, _CMP_GT_OQ) != 0; }
    // Lanes 1..7 take lanes 0..6 of x; lane 0 takes lane 7 of prev.
    static V ShiftIn(V x, V prev) {
        return _mm512_castsi512_pd(
            _mm512_alignr_epi64(_mm512_castpd_si512(x), _mm512_castpd_si512(prev), 7));
    }
};

}  // namespace

const VectorKernels& Avx512Kernels() {
    static const VectorKernels kernels = [] {
        VectorKernels k = WithWholeKernels<Avx2WholeOps<std::int16_t>, Avx2WholeOps<std::int32_t>>(
            MakeKernels<Avx512Ops, 1, 4, 2>(256));
        // The whole-number lane groups: 32 pairs to a 512-bit vector.
        k.laneWholeGroup = Avx512LaneOps::kLanes;
        k.laneWholeBytes = &LaneWholeBytes<Avx512LaneOps::kLanes>;
        k.scoreLanesWhole16 = &ScoreLanesWhole16<Avx512LaneOps>;
        return k;
    }();
    return kernels;
}

}  // namespace tesselo::alignment::detail
