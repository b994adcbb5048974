#pragma once

#include <cstdint>

namespace tesselo::corpus {

// Widths of the data model: Integer is 16-bit, Long 32-bit.
using Integer = std::int16_t;
using Long = std::int32_t;

}  // namespace tesselo::corpus
