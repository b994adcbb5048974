#pragma once

#include <vector>

#include "corpus/records.h"
#include "notation/canvas.h"
#include "notation/destination.h"
#include "notation/displayed_neumes.h"

namespace tesselo::notation {

// Layout numbers of a chant drawing (twips).
inline constexpr float kChantLeftMargin = 400;    // x of a line's first neume
inline constexpr float kChantMarginColumn = 5;    // x of the margin numbers
inline constexpr float kChantNeumeStep = 400;     // from one neume to the next
inline constexpr float kChantRightMargin = 1000;  // a line wraps past Width less this
inline constexpr float kChantLineStep = 600;      // from one line to the next
inline constexpr float kChantTitleGap = 500;      // from the title to the first line
inline constexpr float kChantStep = 600;          // from one chant's last line to the next title
inline constexpr float kChantMarginRow = 250;     // between margin rows; glyph row to label row
inline constexpr float kChantLabelGap = 50;       // after a label longer than its neumes

// Where a chant stands among the chants that one command draws.
struct ChantPlace {
    bool onlyChant = true;   // the only chant of the command
    bool firstChant = true;  // the first chant of the command
    bool lastChant = true;   // the last chant of the command
};

// One step of a chant drawing, in drawing order.
struct ChantStep {
    enum class Kind {
        Text,     // items written from (x, y) in font; no items: the line ends there
        Neume,    // neume drawn with its top-left corner at (x, y)
        NewPage,  // the printer's page ends; output goes on on a fresh page
        Grow,     // the window grows to take y (GrowCanvas)
    };
    Kind kind = Kind::Text;
    float x = 0;
    float y = 0;
    CanvasFont font;
    std::vector<PrintItem> items;
    const corpus::NeumeRecord* neume = nullptr;
};

// A chant laid out for one canvas: its title lines, then its verse records line by
// line with their margin numbers, labels and neumes. It points into the chant it was
// made from, which must outlive it.
struct ChantLayout {
    std::vector<ChantStep> title;
    std::vector<ChantStep> body;
    float endY = 0;  // the y of the chant's last line

    // The neumes of the body where they are drawn, in drawing order, none marked.
    std::vector<DisplayedNeume> Neumes() const;
};

// Lays a chant out line by line, drawing nothing: each verse record's label with its
// neumes (400 apart, or further where a neume's small labels would reach the next
// one's: the catalogue gives the labels), a new line with the mark "v" and the verse number for a
// record that opens a verse, "[" before a record that opens a phrase, and in the left margin of
// every line the number of its first neume and the index of its verse record. The title goes at y:
// on the printer "Chant fullname: " and the name; on a window the name and a rule, at the top for
// the first chant (whose window is cleared), and nothing for the only chant, whose name goes in the
// window title.
//
// The canvas gives what the layout depends on: its width, whether its pages break
// (printer) or it grows (window) and its height, its current and default fonts and
// their metrics. The texts are written in the fonts the canvas would have at the time,
// and a layout is painted on the canvas it was made for, before anything else is drawn.
ChantLayout LayoutChant(const corpus::ChantRecord& chant, const corpus::NeumeCatalogue& catalogue,
                        const Canvas& canvas, ChantPlace place, float y);

// Draws steps of a chant layout.
void PaintChantSteps(const std::vector<ChantStep>& steps, const corpus::NeumeCatalogue& catalogue,
                     Canvas& canvas);

// Lays out and draws a chant. On a window, the first chant clears it and puts the
// only chant's full name, or nothing, in the window's title, and the window is shown
// once the title is written. On the printer the last chant ends the print job. y
// gives where the title goes and returns the y of the chant's last line.
ChantLayout DrawChant(const corpus::ChantRecord& chant, const corpus::NeumeCatalogue& catalogue,
                      Destination to, ChantPlace place, float& y);

// The chant window's table after a chant was drawn on it: the first chant of a
// command begins it afresh, and every chant adds its neumes in drawing order.
void RecordDisplayedNeumes(const ChantLayout& layout, ChantPlace place,
                           std::vector<DisplayedNeume>& displayed);

}  // namespace tesselo::notation
