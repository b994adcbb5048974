#pragma once

#include <string>
#include <vector>

#include "commands/workspace.h"

namespace tesselo::testing {

// The GABC files of the GregoBase Graduale in ../shared/data, sorted; empty when the
// data is absent.
std::vector<std::string> GradualeFiles();

// The Graduale imported with the bundled catalogue, every chant derived, the neume
// parameters derived from note numbers (a type's similarity with itself is its cost,
// so an exact occurrence scores the pattern's base), the default melodic weights and a
// documents folder of its own; null when the data is absent. Made once per test run.
const Workspace* Graduale();

}  // namespace tesselo::testing
