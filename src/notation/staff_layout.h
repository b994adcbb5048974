#pragma once

#include <string>
#include <vector>

#include "corpus/records.h"
#include "notation/canvas.h"
#include "notation/chant_drawing.h"
#include "notation/displayed_neumes.h"

namespace tesselo::notation {

// Sizes of the staff view (twips). A staff position is half a space: the lines stand
// at positions 0, 2, 4 and 6 from the bottom.
inline constexpr float kStaffSpace = 150;             // from one line to the next
inline constexpr float kStaffHalf = kStaffSpace / 2;  // one staff position
inline constexpr float kStaffHeadWidth = 150;         // a square note head
inline constexpr float kStaffHeadHeight = 130;
inline constexpr float kStaffLineThickness = 10;            // staff and ledger lines
inline constexpr float kStaffStemThickness = 14;            // stems and the joins of heads
inline constexpr float kStaffLeft = 300;                    // x where the staff begins
inline constexpr float kStaffFirstNote = kStaffLeft + 450;  // after the clef
inline constexpr float kStaffRightMargin = 300;             // the staff ends at Width less this
inline constexpr float kStaffSystemGap = 200;               // from a line's text to the next
inline const CanvasFont kStaffTextFont{"Times New Roman", 11, false};

// The glyphs of the staff view are in the bundled neume font, written at 10 points
// (1000 font units are 200 twips), each centred on its baseline, which lies
// kStaffGlyphBaseline under the top of its text line: a head's middle on its pitch,
// a clef on its line, a flat on the b.
inline const CanvasFont kStaffGlyphFont{"Tesselo Neumes", 10, false};
inline constexpr float kStaffGlyphBaseline = 200;
namespace staff_glyph {
inline constexpr const char* kPunctum = "\uE000";
inline constexpr const char* kLiquescent = "\uE001";
inline constexpr const char* kInclinatum = "\uE002";
inline constexpr const char* kQuilisma = "\uE003";
inline constexpr const char* kOriscus = "\uE004";
inline constexpr const char* kCustosUp = "\uE005";
inline constexpr const char* kCustosDown = "\uE006";
inline constexpr const char* kClefC = "\uE007";
inline constexpr const char* kClefF = "\uE008";
inline constexpr const char* kFlat = "\uE009";
}  // namespace staff_glyph

// The clef of a staff: a c or f clef on line 1 (the lowest) to 4, and the step of the
// bottom line under it (ChantPitches steps).
struct StaffClef {
    char letter = 'c';
    int line = 4;
    int base = 0;  // staff position of a step: step - base
    bool operator==(const StaffClef&) const = default;
};

// The clef that keeps the notes from lowest to highest (ChantPitches steps) nearest
// the staff: the one whose notes stand least far outside positions -1 to 7, the first
// of c4, c3, f3, c2, f4, c1, f2 among equals.
StaffClef ChooseClef(int lowest, int highest);

// One step of a staff drawing, in drawing order.
struct StaffStep {
    enum class Kind {
        Text,     // text written from (x, y) in font: a label, a title or a glyph
        Line,     // a line from (x, y) to points[0] of the thickness
        NewPage,  // the printer's page ends
        Grow,     // the window grows to take y
    };
    Kind kind = Kind::Text;
    float x = 0;
    float y = 0;
    CanvasFont font;
    std::string text;
    std::vector<CanvasPoint> points;
    float thickness = 0;
};

// A chant laid out on staff lines for one canvas. It points into nothing.
struct StaffLayout {
    std::vector<StaffStep> title;
    std::vector<StaffStep> body;
    float endY = 0;  // the y below the last line of the chant
    StaffClef clef;
    // Every neume in reading order, with the box it takes on the drawing: X its left
    // edge, Y the top line of its staff.
    std::vector<DisplayedNeume> neumes;
};

// Lays out a chant whose notes have pitch names (HasPitches) as square notation on a
// four-line staff, drawing nothing: one clef for the chant at the start of every line
// (the source's clef, its first note where the source has it, when the chant has one;
// else ChooseClef); each note a head at its pitch (a square, a lozenge for an inclinatum,
// a toothed head for a quilisma, a wave for an oriscus, a smaller square for a
// liquescent note), with ledger lines outside the staff; the heads of one neume close
// together: a rise to the last square head of a neume (only inclinata after it), from a
// punctum or virga that does not itself top a rise, stacks the upper head over the
// lower one (the pes); other steps put the next head beside the one before, joined by a
// thin vertical line; a neume that begins with a fall has a stem down on its left, a
// virga one on its right. A flat before a flat b, except when the b before it in the
// same verse record was flat too. The marks of a neume's named detail (or an episema
// on every note): a horizontal episema over the head, a vertical one under it, a mora
// dot after the neume. A bar across the staff before a verse record that
// opens a phrase, a double bar before one that opens a verse and at the chant's end.
// Each verse record's label is centred under its first head, the record moved right
// so that labels keep apart; a hyphen stands centred between the labels of one word
// (a label whose record has WordEnd false and the next label), or after the label
// when the line breaks inside the word. A line breaks before a verse record that does not fit
// before the right margin (inside one that is longer than a whole line), and ends
// with a custos at the pitch of the next note. On the printer a line that would pass
// the page's foot goes to a new page; a window grows to hold it.
// The title goes at y as LayoutChant writes it: the printer and a window with several
// chants show the full name, the only chant of a window none (it is the window title).
// On the printer a title so low that no line of staff fits under it goes to a new page.
StaffLayout LayoutChantOnStaff(const corpus::ChantRecord& chant,
                               const corpus::NeumeCatalogue& catalogue, const Canvas& canvas,
                               ChantPlace place, float y);

// Draws steps of a staff layout.
void PaintStaffSteps(const std::vector<StaffStep>& steps, Canvas& canvas);

}  // namespace tesselo::notation
