#pragma once

#include <vector>

#include "corpus/records.h"
#include "notation/displayed_neumes.h"
#include "notation/window_port.h"

namespace tesselo::notation {

// The entry of DisplayedNeumes under the pointer (x, y), numbered from 1, or 0
// when there is none: the first entry standing both in the column nearest to x
// and on the row nearest to y. Distances are compared by the chant window's
// rule: the best distance kept is the rounded one (halves to even), and
// among equal distances the first entry stays. An entry with a box of its own (the
// staff view) is found only by its box: the first whose box holds the pointer wins,
// and the rule above then looks among the entries without boxes.
int EntryUnderPointer(const ChantWindowState& window, float x, float y);

// The box inverted over a marked neume drawn at (X, Y): 400 square, its top-left
// corner at (X - 50, Y - 100) with X and Y rounded to whole twips; an entry with a
// box of its own inverts that box.
void InvertNeumeBox(WindowPort& port, const DisplayedNeume& entry);

// Mouse press on the chant window, (x, y) in twips: the entry under the pointer
// becomes PressedIndex, its mark is toggled and its box inverted.
void ChantWindowMouseDown(ChantWindowState& window, WindowPort& port, float x, float y);

// Mouse release on the chant window: toggles the entries from the pressed one to
// the one under the pointer, the pressed one excluded, and inverts their boxes,
// so that the drawing shows every mark.
void ChantWindowMouseUp(ChantWindowState& window, WindowPort& port, float x, float y);

// Marks the entries numbered from 1 in entries (as a press marks one), inverting the
// box of each that was not marked yet; numbers outside the table are passed over.
// Returns the first entry marked, or nullptr when none was.
const DisplayedNeume* MarkEntries(ChantWindowState& window, WindowPort& port,
                                  const std::vector<int>& entries);

// The neumes of the marked entries, in table (reading) order.
std::vector<corpus::NeumeRecord> ReadHighlightedNeumes(const ChantWindowState& window);

}  // namespace tesselo::notation
