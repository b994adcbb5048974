#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "commands/chant_commands.h"
#include "commands/report_link_commands.h"
#include "commands/search_commands.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_structure.h"
#include "corpus/gabc_reader.h"
#include "notation/canvas_sizes.h"
#include "notation/highlighting.h"
#include "notation/notation_fixtures.h"
#include "notation/page_flow.h"
#include "notation/recording_canvas.h"
#include "notation/staff_drawing.h"
#include "notation/staff_layout.h"
#include "notation/staff_pitches.h"
#include "testing/scripted_ui.h"
#include "testing/test_paths.h"

namespace tesselo::notation {
namespace {

const corpus::NeumeCatalogue& Bundled() {
    static const corpus::NeumeCatalogue catalogue =
        corpus::ReadNeumeCatalogueFile((tesselo::testing::ProgramFolder() / "neumes.dat").string());
    return catalogue;
}

corpus::ChantRecord FromGabc(const std::string& body, const std::string& name = "Test") {
    return corpus::ParseGabc("name:" + name + ";\n%%\n" + body, "test.gabc", Bundled()).chant;
}

Workspace WorkspaceOf(std::vector<corpus::ChantRecord> chants) {
    Workspace ws;
    ws.catalogue = Bundled();
    ws.corpus.Chants = std::move(chants);
    ws.corpus.CurrentChant = 1;
    return ws;
}

// A chant of one-note neumes from (relative position code, pitch name) pairs, the
// verse records split where a pair's code is "|".
corpus::ChantRecord NotesChant(const std::vector<std::pair<std::string, char>>& notes) {
    corpus::ChantRecord chant;
    chant.VerseRecords.emplace_back();
    for (const auto& [code, letter] : notes) {
        if (code == "|") {
            chant.VerseRecords.emplace_back();
            continue;
        }
        corpus::NeumeRecord neume;
        neume.TypeIndex = 1;
        corpus::NoteRecord note;
        note.Index = 1;
        const auto found = std::find(corpus::RelposCodes.begin(), corpus::RelposCodes.end(), code);
        note.Relpos = static_cast<corpus::Integer>(found - corpus::RelposCodes.begin());
        note.Letter = static_cast<unsigned char>(letter);
        neume.Notes.push_back(note);
        chant.VerseRecords.back().Neumes.push_back(neume);
    }
    return chant;
}

TEST(ChantPitches, StepsFollowThePitchNamesInTheDirectionOfEachStep) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, char>> notes;
        std::vector<int> steps;
        std::vector<bool> flats;
    };
    const Case cases[] = {
        {"steps up and down", {{"?", 'c'}, {"+", 'd'}, {"+", 'e'}, {"-", 'd'}}, {28, 29, 30, 29}},
        {"a leap up to the next d", {{"?", 'g'}, {"++", 'd'}}, {32, 36}},
        {"a leap down to the g below", {{"?", 'd'}, {"--", 'g'}}, {29, 25}},
        {"the same name at the same step", {{"?", 'f'}, {"=", 'f'}}, {31, 31}},
        {"an octave up", {{"?", 'c'}, {"++", 'c'}}, {28, 35}},
        {"an unknown step takes the nearest", {{"?", 'g'}, {"?", 'c'}}, {32, 35}},
        {"a semitone from a makes b flat",
         {{"?", 'a'}, {".5+", 'b'}, {".5-", 'a'}},
         {33, 34, 33},
         {false, true, false}},
        {"a whole tone from a keeps b natural", {{"?", 'a'}, {"+", 'b'}}, {33, 34}, {false, false}},
        {"a whole tone down from c makes b flat",
         {{"?", 'c'}, {"-", 'b'}},
         {28, 27},
         {false, true}},
        {"a semitone down from c keeps b natural",
         {{"?", 'c'}, {".5-", 'b'}},
         {28, 27},
         {false, false}},
        {"a b reached by a leap keeps the flat of its verse record",
         {{"?", 'a'}, {".5+", 'b'}, {"--", 'f'}, {"++", 'b'}},
         {33, 34, 31, 34},
         {false, true, false, true}},
        {"but not across verse records",
         {{"?", 'a'}, {".5+", 'b'}, {"--", 'f'}, {"|", 0}, {"++", 'b'}},
         {33, 34, 31, 34},
         {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PitchedNote> pitches = ChantPitches(NotesChant(c.notes));
        std::vector<int> steps;
        std::vector<bool> flats;
        for (const PitchedNote& p : pitches) {
            steps.push_back(p.step);
            flats.push_back(p.flat);
        }
        EXPECT_EQ(steps, c.steps);
        if (!c.flats.empty()) {
            EXPECT_EQ(flats, c.flats);
        }
    }
}

TEST(ChantPitches, ANoteWithoutAPitchNameLeavesNone) {
    const corpus::ChantRecord chant = NotesChant({{"?", 'c'}, {"+", 0}});
    EXPECT_FALSE(HasPitches(chant));
    EXPECT_TRUE(ChantPitches(chant).empty());
    EXPECT_FALSE(HasPitches(corpus::ChantRecord()));
}

TEST(ChooseClef, TakesTheFirstClefThatKeepsTheRangeOnTheStaff) {
    struct Case {
        int lowest, highest;
        char letter;
        int line;
        int base;
    };
    const Case cases[] = {
        {29, 33, 'c', 4, 29},  // d to a: d on the bottom line of c4
        {30, 38, 'c', 3, 31},  // e to f a ninth above: only c3's bottom f holds them
        {33, 41, 'f', 3, 34},  // a to b a ninth above: f3, b on the bottom line
        {28, 28, 'c', 4, 22},  // one note: c4, the c in the third space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lowest) + ".." + std::to_string(c.highest));
        const StaffClef clef = ChooseClef(c.lowest, c.highest);
        EXPECT_EQ(clef.letter, c.letter);
        EXPECT_EQ(clef.line, c.line);
        const int low = c.lowest - clef.base;
        const int high = c.highest - clef.base;
        EXPECT_GE(low, -1);
        EXPECT_LE(high, 7);
    }
}

bool IsGlyph(const RecordedItem& item, std::initializer_list<const char*> glyphs) {
    if (item.kind != RecordedItem::Kind::Text || item.font.Name != kStaffGlyphFont.Name) {
        return false;
    }
    return std::any_of(glyphs.begin(), glyphs.end(), [&](const char* g) { return item.text == g; });
}

// The heads of a recorded staff drawing: the left x and the baseline (the head's
// middle) of every head glyph.
struct Head {
    float x;
    float y;
    int page;
};
std::vector<Head> Heads(const RecordingCanvas& canvas) {
    std::vector<Head> heads;
    for (const RecordedItem& item : canvas.Items()) {
        if (IsGlyph(item,
                    {staff_glyph::kPunctum, staff_glyph::kLiquescent, staff_glyph::kInclinatum,
                     staff_glyph::kQuilisma, staff_glyph::kOriscus})) {
            heads.push_back({item.x, item.y + kStaffGlyphBaseline, item.page});
        }
    }
    return heads;
}

// A chant in GABC with the signs the staff view draws: pes, clivis, a flat, the
// climacus with inclinata, quilisma, oriscus, a liquescent, bars.
constexpr const char* kSignsGabc =
    "(c4) Ad(f)te(fg) le(hg)va(ixhi)vi(h.) (;) Ky(hvGF)ri(fgwh)e(ho) lé(g~)i(f) (::)";

// The reference dump of the chant above on a narrow printer page.
TEST(StaffLayout, LayoutMatchesTheReferenceDump) {
    Workspace ws = WorkspaceOf({FromGabc(kSignsGabc, "Signs")});
    RecordingCanvas printer = RecordingCanvas::Printer(4000);
    tesselo::testing::ScriptedUi ui;
    commands::PrintChantOnStaff(ws, ui, PanelSettings(), printer);
    const auto reference =
        tesselo::testing::SourceDir() / "tests/notation/fixtures/staff_layout.txt";
    const std::string expected = tesselo::testing::ReadAll(reference);
    ASSERT_FALSE(expected.empty()) << reference;
    EXPECT_EQ(printer.Dump(), expected);
    EXPECT_TRUE(ui.messages.empty());
}

std::string LongGabc(int syllables) {
    std::string body = "(c4) ";
    const char* groups[] = {"fgh", "hg", "f", "gh", "ixhih", "fe"};
    for (int k = 0; k < syllables; ++k) {
        body += "la(" + std::string(groups[k % 6]) + ") ";
        if (k % 10 == 9) {
            body += "(;) ";
        }
    }
    return body + "(::)";
}

TEST(StaffLayout, LinesBreakWithinTheWidthEachEndingWithACustosAtTheNextNote) {
    const corpus::ChantRecord chant = FromGabc(LongGabc(60));
    RecordingCanvas window = RecordingCanvas::Window(6000, 19650);
    const StaffLayout layout = LayoutChantOnStaff(chant, Bundled(), window, {}, 0);
    PaintStaffSteps(layout.body, window);

    // Staff lines: the long lines from the staff's left edge, four to a line.
    std::vector<float> bottoms;
    std::vector<const RecordedItem*> custodes;
    int lines = 0;
    for (const RecordedItem& item : window.Items()) {
        if (item.kind == RecordedItem::Kind::Line && item.points[0].x == kStaffLeft &&
            item.points[0].y == item.points[1].y) {
            if (lines++ % 4 == 0) {
                bottoms.push_back(item.points[0].y);
            }
        } else if (IsGlyph(item, {staff_glyph::kCustosUp, staff_glyph::kCustosDown})) {
            custodes.push_back(&item);
        }
    }
    ASSERT_GE(bottoms.size(), 4u);
    ASSERT_EQ(custodes.size(), bottoms.size() - 1) << "a custos on every line but the last";
    for (const Head& h : Heads(window)) {
        EXPECT_GE(h.x, kStaffFirstNote);
        EXPECT_LE(h.x + kStaffHeadWidth, 6000 - kStaffRightMargin);
    }
    // The custos of line k stands where the first head of line k + 1 stands, counted
    // from each line's bottom staff line.
    const std::vector<Head> heads = Heads(window);
    for (std::size_t k = 0; k + 1 < bottoms.size(); ++k) {
        const float custos = bottoms[k] - (custodes[k]->y + kStaffGlyphBaseline);
        const auto next = std::find_if(heads.begin(), heads.end(), [&](const Head& h) {
            return h.y < bottoms[k + 1] + 4 * kStaffSpace && h.y > bottoms[k] + 2 * kStaffSpace;
        });
        ASSERT_NE(next, heads.end());
        EXPECT_FLOAT_EQ(bottoms[k + 1] - next->y, custos) << "line " << k + 1;
    }
    // Every neume of the chant is in the table, in reading order, with its box.
    std::size_t neumes = 0;
    for (const corpus::VerseRecord& r : chant.VerseRecords) {
        neumes += r.Neumes.size();
    }
    ASSERT_EQ(layout.neumes.size(), neumes);
    EXPECT_EQ(layout.neumes.front().Neume, chant.VerseRecords.front().Neumes.front());
    for (const DisplayedNeume& n : layout.neumes) {
        EXPECT_GT(n.Box.w, 0);
        EXPECT_GT(n.Box.h, 0);
    }
}

// The texts under the staff (labels and hyphens) of a chant laid out in a window, in
// drawing order.
std::vector<const RecordedItem*> TextsUnderStaff(const RecordingCanvas& canvas) {
    std::vector<const RecordedItem*> texts;
    for (const RecordedItem& item : canvas.Items()) {
        if (item.kind == RecordedItem::Kind::Text && item.font.Name == kStaffTextFont.Name) {
            texts.push_back(&item);
        }
    }
    return texts;
}

TEST(StaffLayout, HyphensStandCentredBetweenTheSyllablesOfAWordOnly) {
    struct Case {
        const char* gabc;
        float width;
        std::vector<std::string> texts;  // in drawing order, lines one after the other
    };
    const Case cases[] = {
        {"(c4) Ky(f)ri(g)e(h) e(g)lé(f)i(g)son(f) (::)",
         12000,
         {"Ky", "-", "ri", "-", "e", "e", "-", "lé", "-", "i", "-", "son"}},
        // A bar between words, and a word of one syllable.
        {"(c4) De(f)o(g) (;) et(h) tu(g)a(f) (::)", 12000, {"De", "-", "o", "et", "tu", "-", "a"}},
        // Broken over lines, the word keeps its hyphen at the end of the first line.
        {"(c4) lon(fgh)ga(hg)la(ixhih)ta(fe)la(fgh)ta(hg) (::)",
         2200,
         {"lon", "-", "ga", "-", "la", "-", "ta", "-", "la", "-", "ta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gabc);
        RecordingCanvas window = RecordingCanvas::Window(c.width, 19650);
        const StaffLayout layout = LayoutChantOnStaff(FromGabc(c.gabc), Bundled(), window, {}, 0);
        PaintStaffSteps(layout.body, window);
        std::vector<const RecordedItem*> texts = TextsUnderStaff(window);
        // Drawn line by line: sort by line (y), then x.
        std::stable_sort(texts.begin(), texts.end(), [](const auto* a, const auto* b) {
            return a->y != b->y ? a->y < b->y : a->x < b->x;
        });
        std::vector<std::string> got;
        for (const RecordedItem* t : texts) {
            got.push_back(t->text);
        }
        EXPECT_EQ(got, c.texts);
        for (std::size_t k = 1; k + 1 < texts.size(); ++k) {
            if (texts[k]->text != "-" || texts[k + 1]->y != texts[k]->y) {
                continue;
            }
            // Centred between the syllable before and the one after on its line.
            const float before =
                texts[k - 1]->x + window.TextWidth(kStaffTextFont, texts[k - 1]->text);
            const float after = texts[k + 1]->x;
            const float centre = texts[k]->x + window.TextWidth(kStaffTextFont, "-") / 2;
            EXPECT_NEAR(centre, (before + after) / 2, 1) << "hyphen " << k;
            EXPECT_GT(texts[k]->x, before);
        }
    }
}

TEST(StaffLayout, TheClefIsTheSourcesWhenTheChantHasOne) {
    // The same melody written under three clefs: the source's clef is drawn, and the
    // notes stand on the staff where the source has them.
    struct Case {
        const char* gabc;
        const char* glyph;
        int line;
        float firstPosition;  // staff position of the first head: 0 the bottom line
    };
    const Case cases[] = {
        {"(c4) Ad(hjh) te(h) (::)", staff_glyph::kClefC, 4, 4},
        {"(c3) Ad(jlj) te(j) (::)", staff_glyph::kClefC, 3, 6},
        {"(f3) Ad(dfd) te(d) (::)", staff_glyph::kClefF, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gabc);
        const corpus::ChantRecord chant = FromGabc(c.gabc);
        RecordingCanvas window = RecordingCanvas::Window(8000, 19650);
        const StaffLayout layout = LayoutChantOnStaff(chant, Bundled(), window, {}, 0);
        EXPECT_EQ(layout.clef.letter, c.glyph == staff_glyph::kClefF ? 'f' : 'c');
        EXPECT_EQ(layout.clef.line, c.line);
        PaintStaffSteps(layout.body, window);
        float bottom = 0;
        const RecordedItem* clef = nullptr;
        for (const RecordedItem& item : window.Items()) {
            if (item.kind == RecordedItem::Kind::Line && item.points[0].x == kStaffLeft &&
                item.points[0].y == item.points[1].y) {
                bottom = std::max(bottom, item.points[0].y);
            } else if (clef == nullptr &&
                       IsGlyph(item, {staff_glyph::kClefC, staff_glyph::kClefF})) {
                clef = &item;
            }
        }
        ASSERT_NE(clef, nullptr);
        EXPECT_EQ(clef->text, c.glyph);
        EXPECT_FLOAT_EQ(bottom - (clef->y + kStaffGlyphBaseline),
                        static_cast<float>(2 * (c.line - 1)) * kStaffHalf);
        const std::vector<Head> heads = Heads(window);
        ASSERT_FALSE(heads.empty());
        EXPECT_FLOAT_EQ(bottom - heads.front().y, c.firstPosition * kStaffHalf);
    }
    // Without a source clef the clef is fitted to the range as before.
    corpus::ChantRecord fitted = FromGabc("(c3) Ad(jlj) te(j) (::)");
    fitted.SourceClef = {};
    RecordingCanvas window = RecordingCanvas::Window(8000, 19650);
    EXPECT_EQ(LayoutChantOnStaff(fitted, Bundled(), window, {}, 0).clef.line, 4);
}

TEST(StaffLayout, ALongChantFlowsOverPagesAndAWindowGrows) {
    const corpus::ChantRecord chant = FromGabc(LongGabc(800));
    RecordingCanvas printer = RecordingCanvas::Printer();
    float y = 0;
    DrawChantOnStaff(chant, Bundled(), Destination::OnPrinter(printer), {}, y);
    const std::vector<Head> heads = Heads(printer);
    ASSERT_FALSE(heads.empty());
    EXPECT_GE(heads.back().page, 3);
    for (const Head& h : heads) {
        EXPECT_LT(h.y, kFlowPageHeight - 1000);
    }
    EXPECT_EQ(printer.EndedJobs(), 1);

    RecordingCanvas window = RecordingCanvas::Window();
    y = 0;
    DrawChantOnStaff(chant, Bundled(), Destination::OnWindow(window), {}, y);
    EXPECT_GT(window.Height(), kChantWindowHeight);
    EXPECT_LT(Heads(window).back().y, window.Height());
    EXPECT_EQ(window.Caption(), "Test");
}

TEST(StaffLayout, ATitleAtThePagesFootGoesToTheNextPageWithItsChant) {
    const corpus::ChantRecord chant = FromGabc(kSignsGabc, "Signs");
    RecordingCanvas printer = RecordingCanvas::Printer();
    const ChantPlace second{.onlyChant = false, .firstChant = false, .lastChant = true};
    const StaffLayout low = LayoutChantOnStaff(chant, Bundled(), printer, second, 14500);
    ASSERT_EQ(low.title.size(), 2u);
    EXPECT_EQ(low.title[0].kind, StaffStep::Kind::NewPage);
    EXPECT_EQ(low.title[1].text, "Signs");
    EXPECT_EQ(low.title[1].y, kTopAfterBreak);
    const StaffLayout high = LayoutChantOnStaff(chant, Bundled(), printer, second, 12000);
    ASSERT_EQ(high.title.size(), 1u);
    EXPECT_EQ(high.title[0].y, 12000);
}

TEST(DisplayChantOnStaff, APressOnANoteMarksItsNeumeAndReadSearchPatternTakesIt) {
    Workspace ws = WorkspaceOf({FromGabc(kSignsGabc, "Signs")});
    tesselo::testing::ScriptedUi ui;
    RecordingCanvas report = RecordingCanvas::Window();
    commands::DisplayChantOnStaff(ws, ui, PanelSettings(), report);
    EXPECT_EQ(report.Caption(), "Signs");
    EXPECT_TRUE(ws.menus.ReadPattern);
    const auto& table = ws.chantWindow.DisplayedNeumes;
    ASSERT_EQ(table.size(), 10u);

    // The clivis "le(hg)" is neume 3: a press on its second head marks it.
    const std::vector<Head> heads = Heads(report);
    ASSERT_EQ(heads.size(), 17u);
    report.ClearRecord();
    ChantWindowMouseDown(ws.chantWindow, report, heads[4].x + 20, heads[4].y);
    ChantWindowMouseUp(ws.chantWindow, report, heads[4].x + 20, heads[4].y);
    EXPECT_EQ(ws.chantWindow.PressedIndex, 3);
    EXPECT_TRUE(table[2].Highlighted);
    EXPECT_EQ(std::count_if(table.begin(), table.end(),
                            [](const DisplayedNeume& n) { return n.Highlighted; }),
              1);
    const NeumeBox& box = table[2].Box;
    EXPECT_EQ(report.Dump(), "invert " + DumpNumber(box.x) + " " + DumpNumber(box.y) + " " +
                                 DumpNumber(box.w) + " " + DumpNumber(box.h) + "\n");
    // A press between the staff lines far from any neume marks nothing.
    ChantWindowMouseDown(ws.chantWindow, report, 9000, heads[0].y);
    EXPECT_EQ(ws.chantWindow.PressedIndex, 0);

    RecordingCanvas picture2 = RecordingCanvas::Window(kPatternStripWidth, kPatternStripHeight);
    commands::ReadSearchPattern(ws, ui, picture2);
    ASSERT_EQ(ws.search.SearchPattern.size(), 1u);
    EXPECT_EQ(ws.search.SearchPattern[0].TypeIndex,
              ws.corpus.Chant(1).VerseRecords[2].Neumes[0].TypeIndex);
    EXPECT_EQ(Bundled().Name(ws.search.SearchPattern[0].TypeIndex), "clivis");
}

TEST(OpenLinkedChant, MarksTheLinksNeumesOnStaffAndBringsThemIntoView) {
    Workspace ws = WorkspaceOf({FromGabc(kSignsGabc, "Signs")});
    corpus::BuildChantStructure(ws.corpus.Chants[0]);  // as opening does
    ws.search.MatchFound = {true};
    ws.search.SearchedChants = {
        search::KeepSearchedChant(ws.corpus.Chants[0], {}, search::KeptChants::Whole)};
    ws.chantWindow.LastView = ChantView::Staff;
    tesselo::testing::ScriptedUi ui;
    RecordingCanvas report = RecordingCanvas::Window();
    const ReportLink link{.source = ReportLink::Source::SearchedChant,
                          .chant = 1,
                          .fullName = "Signs",
                          .neumes = {3, 4}};
    commands::OpenLinkedChant(ws, ui, link, report);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(report.Caption(), "Signs");
    const auto& table = ws.chantWindow.DisplayedNeumes;
    ASSERT_EQ(table.size(), 10u);
    // The drawing, then the two boxes inverted, as two presses would invert them.
    std::vector<RecordedItem> inverts;
    std::copy_if(report.Items().begin(), report.Items().end(), std::back_inserter(inverts),
                 [](const RecordedItem& item) { return item.kind == RecordedItem::Kind::Invert; });
    ASSERT_EQ(inverts.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const NeumeBox& box = table[k + 2].Box;
        EXPECT_TRUE(table[k + 2].Highlighted);
        EXPECT_EQ((NeumeBox{inverts[k].x, inverts[k].y, inverts[k].w, inverts[k].h}), box);
    }
    EXPECT_EQ(report.ScrolledTo().y, std::max(0.0F, table[2].Box.y - 1000));
    EXPECT_TRUE(ws.menus.ReadPattern);

    struct Gone {
        const char* name;
        ReportLink link;
    };
    const Gone gone[] = {
        {"another chant's name", {.chant = 1, .fullName = "Other", .neumes = {3}}},
        {"a chant the search did not keep", {.chant = 2, .fullName = "Signs", .neumes = {3}}},
        {"a neume past the chant's end", {.chant = 1, .fullName = "Signs", .neumes = {11}}},
        {"a loaded chant no longer there",
         {.source = ReportLink::Source::LoadedChant,
          .chant = 2,
          .fullName = "Signs",
          .neumes = {}}},
    };
    for (const Gone& g : gone) {
        SCOPED_TRACE(g.name);
        ui.messages.clear();
        report.ClearRecord();
        commands::OpenLinkedChant(ws, ui, g.link, report);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "The chant \"" + g.link.fullName +
                                           "\" of this report is no longer at hand; run the "
                                           "report again to open it.");
        EXPECT_TRUE(report.Items().empty()) << "the chant window stays as it was";
        EXPECT_EQ(table.size(), 10u);
    }
}

TEST(DisplaySelectedChantsOnStaff, AChantWithoutPitchNamesIsDrawnAsNeumesWithANote) {
    corpus::ChantRecord unpitched = FromGabc("(c4) Ad(f)te(fg)", "No pitches");
    for (corpus::VerseRecord& r : unpitched.VerseRecords) {
        for (corpus::NeumeRecord& n : r.Neumes) {
            for (corpus::NoteRecord& note : n.Notes) {
                note.Letter = 0;
            }
        }
    }
    Workspace ws = WorkspaceOf({FromGabc(kSignsGabc, "Signs"), unpitched});
    tesselo::testing::ScriptedUi ui;
    PanelSettings panel;
    panel.selectedRows = {1, 2};
    RecordingCanvas report = RecordingCanvas::Window();
    commands::DisplaySelectedChantsOnStaff(ws, ui, panel, report);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "These chants have notes without pitch names and are drawn as neumes:\nNo pitches");
    // Both chants are in the table: the staff view's with the boxes of their heads, the
    // neume view's with the square its mark inverts.
    const auto& table = ws.chantWindow.DisplayedNeumes;
    ASSERT_EQ(table.size(), 10u + 2u);
    EXPECT_GT(table[9].Box.w, 0);
    EXPECT_EQ(table[10].Box.w, 400);
    EXPECT_EQ(Heads(report).size(), 17u) << "only the first chant is drawn with heads";

    RecordingCanvas printer = RecordingCanvas::Printer();
    commands::PrintSelectedChantsOnStaff(ws, ui, panel, printer);
    EXPECT_EQ(printer.EndedJobs(), 1);
    EXPECT_EQ(ui.messages.size(), 2u);
}

}  // namespace
}  // namespace tesselo::notation
