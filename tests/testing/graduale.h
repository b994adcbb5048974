#pragma once

#include "commands/workspace.h"
#include "testing/test_paths.h"

namespace tesselo::testing {

// The Graduale imported with the bundled catalogue, every chant derived, the neume
// parameters derived from note numbers (a type's similarity with itself is its cost,
// so an exact occurrence scores the pattern's base), the default melodic weights and a
// documents folder of its own; null when the data is absent. Made once per test run.
const Workspace* Graduale();

}  // namespace tesselo::testing
