#include "notation/chant_drawing.h"

#include <gtest/gtest.h>

#include <fstream>

#include "notation/notation_fixtures.h"
#include "notation/recording_canvas.h"
#include "testing/test_paths.h"

namespace tesselo::notation {
namespace {

using testing::Chant;
using testing::Record;
using testing::TestCatalogue;
using testing::TextsAt;
using testing::WorkspaceWith;
using Strings = std::vector<std::string>;

// Draws the workspace's current chant on the window or the printer the canvas stands
// for, recording the neumes drawn on a window as the display commands do.
void Draw(Workspace& ws, RecordingCanvas& canvas, ChantPlace place, float& y) {
    const corpus::ChantRecord& chant = ws.corpus.Chant(ws.corpus.CurrentChant);
    if (canvas.IsPrinter()) {
        DrawChant(chant, ws.catalogue, Destination::OnPrinter(canvas), place, y);
        return;
    }
    const ChantLayout layout =
        DrawChant(chant, ws.catalogue, Destination::OnWindow(canvas), place, y);
    RecordDisplayedNeumes(layout, place, ws.chantWindow.DisplayedNeumes);
}

// The glyphs (texts in the neume font) as "x y".
Strings GlyphsAt(const RecordingCanvas& canvas) {
    Strings out;
    for (const RecordedItem& item : canvas.Texts()) {
        if (item.font.Name == "Test Neumes" && item.font.Size == 12) {
            out.push_back(DumpNumber(item.x) + " " + DumpNumber(item.y));
        }
    }
    return out;
}

// The texts in the canvas's own font (title, margin, marks, labels) as "x y text".
Strings LayoutTextsAt(const RecordingCanvas& canvas) {
    Strings out;
    for (const RecordedItem& item : canvas.Texts()) {
        if (item.font.Name == "Helvetica") {
            out.push_back(DumpNumber(item.x) + " " + DumpNumber(item.y) + " " + item.text);
        }
    }
    return out;
}

TEST(DrawChant, FirstLineOfAVerseOnThePrinter) {
    Workspace ws = WorkspaceWith({Chant("Kyrie", {Record("Ky", 2, true)})});
    RecordingCanvas printer = RecordingCanvas::Printer();
    float y = 1000;
    Draw(ws, printer, {.onlyChant = false, .firstChant = true, .lastChant = false}, y);
    EXPECT_EQ(LayoutTextsAt(printer),
              (Strings{"0 1000 Chant fullname: ", "1280 1000 Kyrie", "5 1500 v", "85 1500  1 ",
                       "5 1750  1 ", "5 2000  1 ", "400 2000 Ky"}));
    EXPECT_EQ(GlyphsAt(printer), (Strings{"400 1750", "800 1750"}));
    EXPECT_EQ(y, 1750);
    EXPECT_EQ(printer.EndedJobs(), 0) << "not the last chant";
    EXPECT_TRUE(ws.chantWindow.DisplayedNeumes.empty()) << "printing never records neumes";
}

TEST(DrawChant, AloneOnTheWindowTakesTheNameAsCaptionAndRecordsTheNeumes) {
    Workspace ws = WorkspaceWith({Chant("Kyrie", {Record("Ky", 2, true)})});
    ws.chantWindow.DisplayedNeumes.resize(5);
    RecordingCanvas window = RecordingCanvas::Window();
    float y = 0;
    Draw(ws, window, {.onlyChant = true, .firstChant = true, .lastChant = true}, y);
    EXPECT_EQ(window.Items().front().kind, RecordedItem::Kind::Cls);
    EXPECT_EQ(window.Caption(), "Kyrie");
    EXPECT_TRUE(window.Visible());
    EXPECT_EQ(LayoutTextsAt(window),
              (Strings{"5 500 v", "85 500  1 ", "5 750  1 ", "5 1000  1 ", "400 1000 Ky"}));
    EXPECT_EQ(GlyphsAt(window), (Strings{"400 750", "800 750"}));
    const auto& shown = ws.chantWindow.DisplayedNeumes;
    ASSERT_EQ(shown.size(), 2u) << "a new display replaces the table";
    EXPECT_EQ(shown[1].X, 800);
    EXPECT_EQ(shown[1].Y, 750);
    EXPECT_FALSE(shown[1].Highlighted);
    EXPECT_EQ(shown[1].Neume, ws.corpus.Chants[0].VerseRecords[0].Neumes[1]);
}

TEST(DrawChant, TheCaptionShowsTheStartOfALongName) {
    const std::string name(1000, 'K');
    Workspace ws = WorkspaceWith({Chant(name, {Record("Ky", 1, true)})});
    RecordingCanvas window = RecordingCanvas::Window();
    float y = 0;
    Draw(ws, window, {.onlyChant = true, .firstChant = true, .lastChant = true}, y);
    EXPECT_EQ(window.Caption(), std::string(100, 'K') + "...");
}

TEST(DrawChant, RecordWithoutNeumesLetsTheNextFollowItsLabel) {
    Workspace ws =
        WorkspaceWith({Chant("K", {Record("Ky", 1, true), Record("ri", 0), Record("e", 1)})});
    RecordingCanvas window = RecordingCanvas::Window();
    float y = 0;
    Draw(ws, window, {.onlyChant = true, .firstChant = true, .lastChant = true}, y);
    // "Ky" under the neume at 400 is shorter than the neume's step: x = 800.
    // "ri" at 800 ends at 960 with no neume: the next record starts at 1010.
    EXPECT_EQ(LayoutTextsAt(window), (Strings{"5 500 v", "85 500  1 ", "5 750  1 ", "5 1000  1 ",
                                              "400 1000 Ky", "800 1000 ri", "1010 1000 e"}));
    EXPECT_EQ(GlyphsAt(window), (Strings{"400 750", "1010 750"}));
}

TEST(DrawChant, LongLabelPushesTheNextRecordRight) {
    Workspace ws = WorkspaceWith({Chant("K", {Record("eleison", 1), Record("a", 1)})});
    RecordingCanvas window = RecordingCanvas::Window();
    float y = 0;
    Draw(ws, window, {.onlyChant = true, .firstChant = true, .lastChant = true}, y);
    // The first record starts a line without a verse: neume and record numbers in the margin.
    EXPECT_EQ(LayoutTextsAt(window),
              (Strings{"5 500  1 ", "5 750  1 ", "400 750 eleison", "1010 750 a"}));
    EXPECT_EQ(GlyphsAt(window), (Strings{"400 500", "1010 500"}));
}

TEST(DrawChant, WrappedLineRepeatsTheRecordIndex) {
    // 4000 wide: a line wraps once x passes 3000, so seven neumes fit on a line.
    Workspace ws = WorkspaceWith({Chant("K", {Record("a", 2, true), Record("b", 13)})});
    RecordingCanvas window(RecordingCanvas::Kind::Window, 4000, 19650);
    float y = 0;
    Draw(ws, window, {.onlyChant = true, .firstChant = true, .lastChant = true}, y);
    EXPECT_EQ(LayoutTextsAt(window),
              (Strings{"5 500 v", "85 500  1 ", "5 750  1 ", "5 1000  1 ", "400 1000 a",
                       "1200 1000 b", "5 1350  8 ", "5 1600  2 ", "5 1950  15 ", "5 2200  2 "}));
    EXPECT_EQ(GlyphsAt(window),
              (Strings{"400 750", "800 750", "1200 750", "1600 750", "2000 750", "2400 750",
                       "2800 750", "400 1350", "800 1350", "1200 1350", "1600 1350", "2000 1350",
                       "2400 1350", "2800 1350", "400 1950"}));
    EXPECT_EQ(y, 1950);
}

TEST(DrawChant, PrinterBreaksBeforeARecordBelow15000AndANeumeBelow15500) {
    // Verse records of one neume stand 850 apart: the verse mark of record i at
    // 500 + 850 (i - 1). Record 18 starts at 14950 and stays; its 25 neumes fill
    // the line at 15200 and the 26th wraps to 15800, where the neume breaks the page.
    std::vector<corpus::VerseRecord> records;
    for (int i = 1; i <= 17; ++i) {
        records.push_back(Record("r", 1, true));
    }
    records.push_back(Record("long", 27, true));
    records.push_back(Record("next", 1, true));
    Workspace ws = WorkspaceWith({Chant("Long", records)});
    RecordingCanvas printer = RecordingCanvas::Printer();
    float y = 0;
    Draw(ws, printer, {.onlyChant = false, .firstChant = true, .lastChant = true}, y);

    std::vector<RecordedItem> glyphs;
    for (const RecordedItem& item : printer.Texts()) {
        if (item.font.Name == "Test Neumes" && item.font.Size == 12) {
            glyphs.push_back(item);
        }
    }
    ASSERT_EQ(glyphs.size(), 17u + 27u + 1u);
    EXPECT_EQ(glyphs[16].y, 500 + 16 * 850 + 250);
    EXPECT_EQ(glyphs[17].y, 15200) << "record 18 starts at 14950, not below 15000";
    EXPECT_EQ(glyphs[17].page, 1);
    EXPECT_EQ(glyphs[41].x, 10000);
    EXPECT_EQ(glyphs[41].page, 1);
    EXPECT_EQ(glyphs[42].x, 400);
    EXPECT_EQ(glyphs[42].y, 100) << "the 26th neume falls at 15800 and begins a page";
    EXPECT_EQ(glyphs[42].page, 2);
    EXPECT_EQ(glyphs[43].y, 100);
    // The last record starts a verse at 100 + 600 = 700 on page 2.
    EXPECT_EQ(glyphs[44].y, 950);
    EXPECT_EQ(glyphs[44].page, 2);
    EXPECT_EQ(printer.EndedJobs(), 1);
    EXPECT_EQ(printer.Items().back().kind, RecordedItem::Kind::EndDoc);
}

TEST(DrawChant, PrinterStartsANewPageForARecordBelow15000) {
    std::vector<corpus::VerseRecord> records;
    for (int i = 1; i <= 19; ++i) {
        records.push_back(Record("r", 1, true));
    }
    Workspace ws = WorkspaceWith({Chant("Long", records)});
    RecordingCanvas printer = RecordingCanvas::Printer();
    float y = 0;
    Draw(ws, printer, {.onlyChant = false, .firstChant = true, .lastChant = true}, y);
    const auto glyphs = GlyphsAt(printer);
    ASSERT_EQ(glyphs.size(), 19u);
    EXPECT_EQ(glyphs[17], "400 15200");  // record 18 at 14950
    EXPECT_EQ(glyphs[18], "400 350");    // record 19 would start at 15800: page 2 at 100
    EXPECT_EQ(printer.Page(), 1) << "the job has ended";
    EXPECT_EQ(printer.Texts().back().page, 2);
}

// The layout draws nothing; painted, every glyph stands where the layout put its
// neume, so the chant window's table matches the drawing, across wraps and page breaks.
TEST(LayoutChant, DrawsNothingAndPutsEachGlyphWhereItsNeumeIs) {
    std::vector<corpus::VerseRecord> records;
    for (int i = 1; i <= 19; ++i) {
        records.push_back(Record("r", 1, true));
    }
    records.push_back(Record("long", 12));
    const corpus::ChantRecord chant = Chant("Long", records);
    const corpus::NeumeCatalogue catalogue = TestCatalogue();
    RecordingCanvas narrowWindow(RecordingCanvas::Kind::Window, 4000, 19650);
    RecordingCanvas printer = RecordingCanvas::Printer();
    for (RecordingCanvas* canvas : {&narrowWindow, &printer}) {
        SCOPED_TRACE(canvas->IsPrinter() ? "printer" : "window");
        const ChantLayout layout =
            LayoutChant(chant, catalogue, *canvas,
                        {.onlyChant = false, .firstChant = true, .lastChant = true}, 0);
        EXPECT_TRUE(canvas->Items().empty());
        PaintChantSteps(layout.title, catalogue, *canvas);
        PaintChantSteps(layout.body, catalogue, *canvas);
        Strings laidOut;
        for (const DisplayedNeume& neume : layout.Neumes()) {
            laidOut.push_back(DumpNumber(neume.X) + " " + DumpNumber(neume.Y));
        }
        EXPECT_EQ(laidOut.size(), 19u + 12u);
        EXPECT_EQ(GlyphsAt(*canvas), laidOut);
    }
    EXPECT_EQ(printer.Page(), 2) << "the layout's page break was painted";
}

// A chant with verses, phrases, a record without neumes, a wrap and marked
// neumes, drawn on a narrow window, against the reference dump beside this test.
TEST(DrawChant, LayoutMatchesTheReferenceDump) {
    corpus::VerseRecord first = Record("Ky", 3, true);
    first.Neumes[1].MarkQ = true;
    first.Neumes[2].Details = 2;
    corpus::VerseRecord third = Record("e", 9);
    third.Neumes[0].Annotation = "alt";
    third.Neumes[8].TypeIndex = 0;
    Workspace ws = WorkspaceWith(
        {Chant("Kyrie IV", {first, Record("ri", 0, false, true), third,
                            Record("Chri", 1, true, true), Record("ste", 2, false, true)})});
    RecordingCanvas window(RecordingCanvas::Kind::Window, 4000, 19650);
    float y = 0;
    Draw(ws, window, {.onlyChant = true, .firstChant = true, .lastChant = true}, y);
    const auto reference =
        tesselo::testing::SourceDir() / "tests/notation/fixtures/chant_layout.txt";
    const std::string expected = tesselo::testing::ReadAll(reference);
    ASSERT_FALSE(expected.empty()) << reference;
    EXPECT_EQ(window.Dump(), expected);
}

}  // namespace
}  // namespace tesselo::notation
