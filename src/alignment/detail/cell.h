#pragma once

#include <cstdint>

namespace tesselo::alignment::detail {

// The larger of two values: the first when it is larger, else the second (as the vector
// maximum instructions take it).
template <class T>
inline T Max(T x, T y) {
    return x > y ? x : y;
}

// 0.0 that the compiler cannot see as a constant. Against a constant 0 GCC turns the
// maximum into a compare and a branch, which mispredicts on real data; read once per row.
inline double OpaqueZero() {
    static volatile double zero = 0.0;
    return zero;
}

// The value of one cell and where its path comes from, from the three moves into it:
// d (diagonal, minus infinity when barred), u (from the cell above: A's neume left out)
// and l (from the cell to the left: B's neume left out). Ties go to d, then u, then l.
// In local mode a cell never falls below 0 (zero is 0.0) and a path starts where it is 0.
// Every other path of the engine computes the same values with the same operations; on
// whole weights the values are whole numbers, which compare as their doubles do.
template <class T>
struct CellValue {
    T value;
    std::uint8_t from;  // 0 start, 1 diagonal, 2 from above, 3 from the left
};

// Written with arithmetic on the comparisons rather than branches: on real data the winner
// changes from cell to cell, and a mispredicted branch costs more than the whole cell.
template <bool kLocal, class T>
inline CellValue<T> BestOfThree(T d, T u, T l, T zero) {
    const unsigned fromAbove = u > d;
    const T du = Max(u, d);
    const unsigned fromLeft = l > du;
    T value = Max(l, du);
    // 3 from the left, else 1 or 2 (2 and 3 both hold the bits of 1 + fromAbove).
    unsigned from = (1u + fromAbove) | (fromLeft * 3u);
    if constexpr (kLocal) {
        const unsigned positive = value > zero;
        value = Max(value, zero);
        from *= positive;
    }
    return {value, static_cast<std::uint8_t>(from)};
}

}  // namespace tesselo::alignment::detail
