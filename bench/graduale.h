#pragma once

// The Graduale of ../shared/data (GregoBase GABC scores), for the benchmarks that time
// the program on real chants.
#include <cstddef>
#include <limits>
#include <vector>

#include "corpus/records.h"

namespace tesselo::bench {

// The bundled neume catalogue (data/neumes.dat of the source tree).
const corpus::NeumeCatalogue& BundledCatalogue();

// The first `count` of the Graduale's scores in file-name order, imported with
// `catalogue` as File > Import GABC does; none when ../shared/data is absent.
std::vector<corpus::ChantRecord> ImportGraduale(
    const corpus::NeumeCatalogue& catalogue,
    std::size_t count = std::numeric_limits<std::size_t>::max());

}  // namespace tesselo::bench
