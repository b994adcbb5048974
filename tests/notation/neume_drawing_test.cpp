#include "notation/neume_drawing.h"

#include <gtest/gtest.h>

#include <functional>

#include "notation/notation_fixtures.h"
#include "notation/recording_canvas.h"

namespace tesselo::notation {
namespace {

using corpus::NeumeRecord;
using testing::Neume;
using testing::TestCatalogue;

NeumeRecord With(NeumeRecord n, const std::function<void(NeumeRecord&)>& change) {
    change(n);
    return n;
}
NeumeRecord MarkQ(NeumeRecord n) {
    return With(n, [](NeumeRecord& r) { r.MarkQ = true; });
}
NeumeRecord MarkL(NeumeRecord n) {
    return With(n, [](NeumeRecord& r) { r.MarkL = true; });
}
NeumeRecord Annotated(NeumeRecord n, const std::string& text) {
    return With(n, [&](NeumeRecord& r) { r.Annotation = text; });
}
NeumeRecord OneNoteShort(NeumeRecord n) {
    return With(n, [](NeumeRecord& r) { r.Notes.pop_back(); });
}
NeumeRecord Kind(NeumeRecord n, int kind, corpus::DetailValue details) {
    return With(n, [&](NeumeRecord& r) {
        r.DetailsKind = static_cast<corpus::Integer>(kind);
        r.Details = details;
    });
}
NeumeRecord OfType(int type, int notes) {
    NeumeRecord n;
    n.TypeIndex = static_cast<corpus::Integer>(type);
    n.Notes.resize(static_cast<std::size_t>(notes));
    return n;
}

const char* const G = "[Test Neumes 12]";
const char* const L = "[Times New Roman 6 italic]";

std::string Text(float x, float y, const std::string& font, const std::string& text) {
    return "text " + DumpNumber(x) + " " + DumpNumber(y) + " " + font + " \"" + text + "\"\n";
}
std::string Box(float x, float y) {
    return "box " + DumpNumber(x + 30) + " " + DumpNumber(y + 60) + " 160 160\n";
}

// Every neume drawn at (1000, 2000) on the chant window.
TEST(DrawNeume, WritesGlyphMarksAndLabelsByTheGlyphSlots) {
    struct Case {
        const char* name;
        NeumeRecord neume;
        std::string dump;
        float endX, endY;  // the canvas position on return
    };
    const Case cases[] = {
        {"plain neume", Neume(1), Text(1000, 2000, G, "A"), 1110, 2240},
        {"detail with its own glyph", Neume(1, 2), Text(1000, 2000, G, "B"), 1110, 2240},
        {"detail without a glyph: plain glyph and label", Neume(2, 2),
         Text(1000, 2000, G, "E") + Text(1110, 1900, L, "t"), 1170, 1900},
        {"ep without a glyph: the character d, no text", Neume(1, 3),
         Text(1000, 2000, G, "A") + Text(1200, 1860, "[Test Neumes 10]", "d"), 1300, 1860},
        {"named detail beginning with ep", Neume(3, 5),
         Text(1000, 2000, G, "G") + Text(1200, 1860, "[Test Neumes 10]", "d"), 1300, 1860},
        {"joined", Neume(1, 5), Text(1000, 2000, G, "A") + Text(1110, 1900, L, "j"), 1170, 1900},
        {"named detail with its own glyph", Neume(1, 6), Text(1000, 2000, G, "C"), 1110, 2240},
        {"named detail without a glyph", Neume(3, 6),
         Text(1000, 2000, G, "G") + Text(1110, 1900, L, "pes"), 1290, 1900},
        {"L detail label", Neume(2, 4), Text(1000, 2000, G, "E") + Text(1110, 1900, L, "L"), 1170,
         1900},
        {"detail code beyond the slots", Neume(1, 25), Text(1000, 2000, G, "A"), 1110, 2240},
        {"MarkQ without its slot", MarkQ(Neume(1)),
         Text(1000, 2000, G, "A") + Text(1100, 1900, L, "q"), 1160, 1900},
        {"MarkQ with its slot", MarkQ(Neume(3)), Text(1000, 2000, G, "H"), 1110, 2240},
        {"MarkL with its slot", MarkL(Neume(2)), Text(1000, 2000, G, "F"), 1110, 2240},
        {"MarkL without its slot", MarkL(Neume(1)),
         Text(1000, 2000, G, "A") + Text(1100, 1900, L, "l"), 1160, 1900},
        {"both marks, only the MarkL slot filled: MarkQ wins with 0; l follows q",
         MarkQ(MarkL(Neume(2))),
         Text(1000, 2000, G, "E") + Text(1100, 1900, L, "q") + Text(1160, 1900, L, "l"), 1220,
         1900},
        {"both marks without slots keep the detail glyph", MarkQ(MarkL(Neume(1, 2))),
         Text(1000, 2000, G, "B") + Text(1100, 1900, L, "q") + Text(1160, 1900, L, "l"), 1220,
         1900},
        {"joined follows a mark letter", MarkQ(Neume(1, 5)),
         Text(1000, 2000, G, "A") + Text(1100, 1900, L, "q") + Text(1160, 1900, L, "j"), 1220,
         1900},
        {"detail label follows a mark letter", MarkQ(Neume(2, 2)),
         Text(1000, 2000, G, "E") + Text(1100, 1900, L, "q") + Text(1160, 1900, L, "t"), 1220,
         1900},
        {"mark glyph drawn: detail label at x + 110", MarkL(Neume(2, 2)),
         Text(1000, 2000, G, "F") + Text(1110, 1900, L, "t"), 1170, 1900},
        {"MarkQ glyph drawn with a named detail", MarkQ(Neume(3, 6)),
         Text(1000, 2000, G, "H") + Text(1110, 1900, L, "pes"), 1290, 1900},
        {"ep after a mark letter", MarkQ(Neume(1, 3)),
         Text(1000, 2000, G, "A") + Text(1100, 1900, L, "q") +
             Text(1200, 1860, "[Test Neumes 10]", "d"),
         1300, 1860},
        {"note count differs: a lone *", OneNoteShort(Neume(2)),
         Text(1000, 2000, G, "E") + Text(1110, 1900, L, "*"), 1170, 1900},
        {"annotation after the detail label, with *", Annotated(OneNoteShort(Neume(2, 2)), "x"),
         Text(1000, 2000, G, "E") + Text(1110, 1900, L, "t") + Text(1170, 1900, L, "*x"), 1290,
         1900},
        {"annotation alone", Annotated(Neume(1), "alt"),
         Text(1000, 2000, G, "A") + Text(1110, 1900, L, "alt"), 1290, 1900},
        {"annotation after a mark letter", Annotated(MarkQ(Neume(1)), "a"),
         Text(1000, 2000, G, "A") + Text(1100, 1900, L, "q") + Text(1160, 1900, L, "a"), 1220,
         1900},
        {"detail glyph keeps its annotation", Annotated(Neume(1, 2), "n"),
         Text(1000, 2000, G, "B") + Text(1110, 1900, L, "n"), 1170, 1900},
        {"ep then annotation", Annotated(Neume(1, 3), "z"),
         Text(1000, 2000, G, "A") + Text(1200, 1860, "[Test Neumes 10]", "d") +
             Text(1300, 1900, L, "z"),
         1360, 1900},
        {"free detail (kind 2) as text", Kind(Neume(1), 2, std::string("3a")),
         Text(1000, 2000, G, "A") + Text(1110, 1900, L, "3a"), 1230, 1900},
        {"negative kind: label only, never the detail glyph", Kind(Neume(1), -1, 2),
         Text(1000, 2000, G, "A") + Text(1110, 1900, L, "2"), 1170, 1900},
        {"unknown type: a box with its annotation and no *", Annotated(OfType(0, 3), "zz"),
         Box(1000, 2000) + Text(1110, 1900, L, "zz"), 1230, 1900},
        {"type without a plain glyph: a box", OfType(4, 1), Box(1000, 2000), 1110, 2240},
        {"glyph code outside 1-255: a box", OfType(5, 1), Box(1000, 2000), 1110, 2240},
        {"type beyond the catalogue: a box", OfType(99, 1), Box(1000, 2000), 1110, 2240},
    };
    const corpus::NeumeCatalogue cat = TestCatalogue();
    for (const Case& c : cases) {
        RecordingCanvas canvas = RecordingCanvas::Window();
        float x = 1000;
        float y = 2000;
        DrawNeume(c.neume, cat, canvas, x, y, false, 600);
        EXPECT_EQ(canvas.Dump(), c.dump) << c.name;
        EXPECT_EQ(canvas.CurrentX, c.endX) << c.name;
        EXPECT_EQ(canvas.CurrentY, c.endY) << c.name;
        EXPECT_EQ(x, 1000) << c.name;
        EXPECT_EQ(y, 2000) << c.name;
    }
}

TEST(DrawNeume, WrapsPastWidthLess1000UnlessNoWrap) {
    struct Case {
        const char* name;
        bool noWrap;
        float x;
        float lineStep;
        float wantX, wantY;
    };
    const float w = kChantWindowWidth;
    const Case cases[] = {
        {"at Width - 1000 stays", false, w - 1000, 600, w - 1000, 2000},
        {"at Width - 999 wraps", false, w - 999, 600, 400, 2600},
        {"wraps by the line step given", false, w - 999, 1300, 400, 3300},
        {"noWrap stays beyond the margin", true, w - 999, 600, w - 999, 2000},
    };
    const corpus::NeumeCatalogue cat = TestCatalogue();
    for (const Case& c : cases) {
        RecordingCanvas canvas = RecordingCanvas::Window();
        float x = c.x;
        float y = 2000;
        DrawNeume(Neume(1), cat, canvas, x, y, c.noWrap, c.lineStep);
        EXPECT_EQ(x, c.wantX) << c.name;
        EXPECT_EQ(y, c.wantY) << c.name;
        EXPECT_EQ(canvas.Dump(), Text(c.wantX, c.wantY, G, "A")) << c.name;
    }
}

TEST(DrawNeume, BreaksThePrinterPageOnlyBelow15500) {
    const corpus::NeumeCatalogue cat = TestCatalogue();
    RecordingCanvas printer = RecordingCanvas::Printer();
    float x = 800;
    float y = 15500;
    DrawNeume(Neume(1), cat, printer, x, y, true, 600);
    EXPECT_EQ(printer.Dump(), Text(800, 15500, G, "A"));

    printer.ClearRecord();
    y = 15501;
    DrawNeume(Neume(1), cat, printer, x, y, true, 600);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(x, 800);
    EXPECT_EQ(printer.Dump(), "newpage 2\n" + Text(800, 100, G, "A"));

    RecordingCanvas window = RecordingCanvas::Window();
    y = 30000;
    DrawNeume(Neume(1), cat, window, x, y, true, 600);
    EXPECT_EQ(y, 30000);
    EXPECT_EQ(window.Height(), kChantWindowHeight) << "a window is never grown here";
}

TEST(DrawNeume, ResetsTheFontByNameToTheDefaultSize) {
    const corpus::NeumeCatalogue cat = TestCatalogue();
    RecordingCanvas canvas = RecordingCanvas::Window();
    canvas.Font = {"Courier", 14, true};
    canvas.FontTransparent = false;
    float x = 400;
    float y = 400;
    DrawNeume(Annotated(Neume(1), "a"), cat, canvas, x, y, false, 600);
    EXPECT_EQ(canvas.Font, (CanvasFont{"Courier", kDefaultCanvasFont.Size, false}));
    EXPECT_TRUE(canvas.FontTransparent);
    for (const RecordedItem& item : canvas.Texts()) {
        EXPECT_TRUE(item.transparent) << item.text;
    }
}

TEST(NeumeLabels, BuildsDetailAndAnnotationLabels) {
    struct Case {
        const char* name;
        NeumeRecord neume;
        NeumeLabelTexts want;
    };
    const Case cases[] = {
        {"no detail", Neume(1), {"", ""}},
        {"empty detail counts as 0", Kind(Neume(1), 0, std::monostate{}), {"", ""}},
        {"code 1", Neume(1, 1), {"c", ""}},
        {"code 2", Neume(1, 2), {"t", ""}},
        {"code 3", Neume(1, 3), {"ep", ""}},
        {"code 4", Neume(1, 4), {"L", ""}},
        {"code 5: named detail 1", Neume(1, 5), {"joined", ""}},
        {"code 6: named detail 2", Neume(1, 6), {"liq", ""}},
        {"code past the named details", Neume(1, 7), {"", ""}},
        {"code far out of range", Neume(1, 500), {"", ""}},
        {"negative code with kind 0", Neume(1, -7), {"", ""}},
        {"kind 1: a whole number passes", Kind(Neume(1), 1, 12), {"12", ""}},
        {"kind 1: minus before 1-9 stays", Kind(Neume(1), 1, -3), {"-3", ""}},
        {"kind 1: minus before 0 goes", Kind(Neume(1), 1, std::string("-0")), {"0", ""}},
        {"kind 1: letters before digits stay", Kind(Neume(1), 1, std::string("a1b")), {"a1", ""}},
        {"kind 1: last character goes", Kind(Neume(1), 1, std::string("1a")), {"1", ""}},
        {"kind 1: point before 5 stays", Kind(Neume(1), 1, 0.5), {"0.5", ""}},
        {"kind 1: point before 0 goes", Kind(Neume(1), 1, std::string("1.05")), {"105", ""}},
        {"kind 1: empty", Kind(Neume(1), 1, std::monostate{}), {"", ""}},
        {"kind 2: text unchanged", Kind(Neume(1), 2, std::string("-0x")), {"-0x", ""}},
        {"kind 7: number as text", Kind(Neume(1), 7, 2.5), {"2.5", ""}},
        {"negative kind: the code as text", Kind(Neume(1), -2, 2), {"2", ""}},
        {"annotation", Annotated(Neume(1), "alt"), {"", "alt"}},
        {"note count differs", OneNoteShort(Neume(2)), {"", "*"}},
        {"note count differs, annotated", Annotated(OneNoteShort(Neume(2)), "alt"), {"", "*alt"}},
        {"more notes than the type", Annotated(OfType(2, 3), "x"), {"", "*x"}},
        {"unknown type has no template to differ from", Annotated(OfType(0, 2), "u"), {"", "u"}},
        {"both labels", Annotated(Neume(3, 6), "a"), {"pes", "a"}},
    };
    const corpus::NeumeCatalogue cat = TestCatalogue();
    for (const Case& c : cases) {
        EXPECT_EQ(NeumeLabels(c.neume, cat), c.want) << c.name;
    }
}

}  // namespace
}  // namespace tesselo::notation
