#pragma once

#include <vector>

#include "corpus/records.h"

namespace tesselo::notation {

// The rectangle (twips) a neume of the staff view takes on the chant window.
struct NeumeBox {
    float x = 0;
    float y = 0;
    float w = 0;  // 0: no box of its own (the neume view)
    float h = 0;
    bool operator==(const NeumeBox&) const = default;
};

// One neume drawn on the chant window, in drawing order.
struct DisplayedNeume {
    float X = 0;
    float Y = 0;
    bool Highlighted = false;
    corpus::NeumeRecord Neume;
    NeumeBox Box;  // set by the staff view, whose neumes differ in size and place
};

// The two views of a chant on the chant window: one glyph per neume on a baseline,
// or square notation on a staff at pitch.
enum class ChantView { Neumes, Staff };

// The chants the chant window shows, so that they can be drawn again at another
// width: their numbers in the corpus, in drawing order, and how they were drawn.
struct ChantWindowContent {
    std::vector<int> Chants;             // empty: nothing to draw again
    ChantView View = ChantView::Neumes;  // Staff: by the staff commands (unpitched as neumes)
    bool Alone = false;  // the only chant of its command: its name is the window title
};

// The neumes of the chant window, the entry under the last mouse press, the view the
// last Display command asked for (a chant opened from a report is drawn in it), and
// what the window shows.
struct ChantWindowState {
    ChantView LastView = ChantView::Neumes;
    std::vector<DisplayedNeume> DisplayedNeumes;  // entry e at DisplayedNeumes[e - 1]
    int PressedIndex = 0;
    ChantWindowContent Shown;
};

}  // namespace tesselo::notation
