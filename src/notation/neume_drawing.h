#pragma once

#include <string>

#include "corpus/records.h"
#include "notation/canvas.h"

namespace tesselo::notation {

// The two small texts written beside a neume's glyph.
struct NeumeLabelTexts {
    std::string Detail;
    std::string Annotation;
    bool operator==(const NeumeLabelTexts&) const = default;
};

// The detail label (by DetailsKind: the letter or named detail of a detail code,
// a filtered number, or the detail's text) and the annotation label (the
// annotation, with "*" in front when the neume's note count differs from its
// type's). A neume of unknown type (TypeIndex 0) has no type to differ from and
// gets no "*".
NeumeLabelTexts NeumeLabels(const corpus::NeumeRecord& neume,
                            const corpus::NeumeCatalogue& catalogue);

// The glyph code DrawNeume writes for the neume, chosen from the catalogue's glyph
// slots by the marks and the detail, with whether a mark slot supplied it.
struct GlyphChoice {
    int code = 0;
    bool usedL = false;
    bool usedQ = false;
};
GlyphChoice ChooseGlyph(const corpus::NeumeRecord& neume, const corpus::NeumeCatalogue& catalogue);

// A glyph code that can be written as a character of the neume font (1 to 255).
bool IsDrawableGlyph(int code);

// Where the small labels of a neume at (x, y) go (twips): the mark letters from
// x + kMarkLeft, a detail label or annotation without a mark letter before it from
// x + kLabelLeft, each following the one before on the row whose top is y - kLabelRise;
// the episema mark "d" at (x + kEpisemaMarkX, y - kEpisemaMarkRise).
inline constexpr float kMarkLeft = 100;
inline constexpr float kLabelLeft = 110;
inline constexpr float kLabelRise = 100;
inline constexpr float kEpisemaMarkX = 200;
inline constexpr float kEpisemaMarkRise = 140;

// Where the labels DrawNeume writes beside a neume drawn at x end on the canvas (x when
// it writes none), so that a layout can keep the next neume's labels clear of them.
float NeumeLabelsEnd(const corpus::NeumeRecord& neume, const corpus::NeumeCatalogue& catalogue,
                     const Canvas& canvas, float x);

// Where a neume's ink lies, relative to the position it is drawn at (twips): every
// glyph of the neume font at 12 points keeps to its cell (tools/make_neume_font.py),
// and the episema mark drawn beside a glyph without one is a stroke over the first
// head, relative to where the mark is written (x + 200, y - 140). The small labels
// stand above the cell, from y - 100.
inline constexpr float kGlyphCellTop = 20;
inline constexpr float kGlyphCellBottom = 245;
inline constexpr float kGlyphCellRight = 355;
inline constexpr float kEpisemaMarkLeft = -195;
inline constexpr float kEpisemaMarkRight = -100;
inline constexpr float kEpisemaMarkTop = 146;
inline constexpr float kEpisemaMarkBottom = 160;

// The outline drawn in place of a glyph that cannot be written (unknown type,
// code 0 or outside 1-255), relative to the glyph's position.
inline constexpr float kMissingGlyphLeft = 30;
inline constexpr float kMissingGlyphTop = 60;
inline constexpr float kMissingGlyphSize = 160;

// The flow step DrawNeume takes before it draws, decided without drawing: unless
// noWrap, a neume past Width - 1000 wraps to x = 400 on the line lineStep lower; on
// the printer a neume below 15500 goes to y = 100 of a new page. Returns whether the
// page breaks. x and y are changed only by those two steps.
bool PlaceNeume(const Canvas& canvas, float& x, float& y, bool noWrap, float lineStep);

// Draws one neume with its top-left corner at (x, y), after the flow step of
// PlaceNeume (ending the printer's page when the step breaks it): its glyph in the
// catalogue font at 12 points, the mark letters "q" and "l" when no mark glyph shows
// the mark (one after the other), the detail label when the glyph does not show the
// detail, and the annotation label, each label after the one before. On return the font is the one
// in use on entry by name, upright, at the default size, and the position is where the last text
// ended.
void DrawNeume(const corpus::NeumeRecord& neume, const corpus::NeumeCatalogue& catalogue,
               Canvas& canvas, float& x, float& y, bool noWrap, float lineStep);

}  // namespace tesselo::notation
