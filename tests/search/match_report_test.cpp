#include "search/match_report.h"

#include <gtest/gtest.h>

#include <QPdfWriter>

#include "commands/search_commands.h"
#include "notation/canvas_sizes.h"
#include "notation/qt/pdf_file.h"
#include "notation/qt/printer_canvas.h"
#include "search/pattern_search.h"
#include "search_fixture.h"
#include "testing/scripted_ui.h"
#include "testing/test_paths.h"

namespace tesselo::search {
namespace {

using commands::PrintMatches;
using commands::SearchSelectedChants;

using notation::RecordedItem;
using notation::RecordingCanvas;
using testing::Glyphs;
using testing::ItemsOf;
using testing::MakeChant;
using testing::MakeWorkspace;
using testing::Neumes;
using testing::Words;

// A text expected on the canvas.
struct Text {
    std::string text;
    float x;
    float y;
    int page = 1;
    bool operator==(const Text&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Text& t) {
    return os << '"' << t.text << "\" " << t.x << ',' << t.y << " p" << t.page;
}
std::vector<Text> AsTexts(const std::vector<RecordedItem>& items) {
    std::vector<Text> out;
    for (const auto& item : items) {
        out.push_back({item.text, item.x, item.y, item.page});
    }
    return out;
}

// Searches the chants for the pattern and leaves the report on the given canvas.
struct Report {
    Report(std::vector<corpus::ChantRecord> chants, std::vector<int> pattern, int cutoff,
           std::vector<int> rows = {})
        : ws(MakeWorkspace(std::move(chants))) {
        ws.search.SearchPattern = Neumes(pattern);
        ws.search.PatternDefined = true;
        PanelSettings panel;
        panel.FindCutoff = cutoff;
        panel.selectedRows = std::move(rows);
        panel.matches = false;
        RecordingCanvas unused = RecordingCanvas::Window();
        SearchSelectedChants(ws, ui, panel, unused);
    }
    Workspace ws;
    tesselo::testing::ScriptedUi ui;
};

RecordingCanvas FourthWindow(float width = notation::kTextReportWidth) {
    return RecordingCanvas::Window(width, notation::kTextReportHeight);
}

// Recording canvas metrics: a line of the 8-point default font is 160 high, a glyph
// line (12 points) 240.
TEST(MatchReport, TwoMatchesOfAChantOnAWindow) {
    // Alpha (records A: pes clivis torculus, B: punctum punctum, E: punctum pes clivis)
    // matches "pes clivis torculus" at 1-3 (7) and at 10-11 (4, the torculus left out).
    Report r({MakeChant("Alpha", {{"A", true, true, {2, 3, 4}},
                                  {"B", false, false, {1, 1}},
                                  {"C", false, true, {2, 3}},
                                  {"D", false, false, {1}},
                                  {"E", false, true, {1, 2, 3}}})},
             {2, 3, 4}, 15);
    ASSERT_EQ(r.ws.search.ChantMatches[0].size(), 2u);
    RecordingCanvas window = FourthWindow();
    WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnWindow(window));

    EXPECT_EQ(window.Caption(), kMatchReportTitle);
    EXPECT_TRUE(window.Visible());
    EXPECT_EQ(window.Items().back().kind, RecordedItem::Kind::Show);
    EXPECT_TRUE(ItemsOf(window, RecordedItem::Kind::EndDoc).empty());
    // The pattern at the top, then (400 below where its glyph line ended) the rule with
    // the totals, the chant's name and its rule; the match lines start 50 below, 650
    // apart, each ending with its score and its share of the pattern's own 7.
    const std::vector<Text> words{
        {"=====================", 0, 740},
        {"   2 matches in 1 chant", 21 * 80, 740},
        {"Alpha", 0, 900},
        {"======================", 0, 1060},
        {" 1 ", 10, 1270},                // chant position of the line's first neume
        {" 1 ", 10, 1520},                // its verse record
        {"A", 400, 1520},                 // the record's label, once, under its first neume
        {"score 7 (100 %)", 1600, 1310},  // after the third neume, 40 below the glyph row
        {" 10 ", 10, 1920},
        {" 5 ", 10, 2170},
        {"E", 400, 2170},  // the label of the record that holds the line's first neume
        {"score 4 (57 %)", 1200, 1960},
    };
    EXPECT_EQ(AsTexts(Words(window)), words);
    const std::vector<Text> glyphs{
        {"F", 100, 100},  {"K", 500, 100},  {"P", 900, 100},    // the pattern
        {"F", 400, 1270}, {"K", 800, 1270}, {"P", 1200, 1270},  // match 1: 1-3
        {"F", 400, 1920}, {"K", 800, 1920},                     // match 2: 10-11
    };
    EXPECT_EQ(AsTexts(Glyphs(window)), glyphs);
}

TEST(MatchReport, ListsAChantsMatchesInChantOrderAndLinksEveryLineToThem) {
    // "pes clivis torculus" in Zeta: whole at 6-8 (found first, the better), and at the
    // chant's start without its pes (clivis torculus, 1-2), which the search takes for free.
    Report r({MakeChant("Zeta", {{"A", true, true, {3, 4, 1}},
                                 {"B", false, false, {1, 1}},
                                 {"C", false, true, {2, 3, 4}}})},
             {2, 3, 4}, 15);
    ASSERT_EQ(r.ws.search.ChantMatches[0].size(), 2u);
    ASSERT_EQ(MatchedNeumes(r.ws.search.ChantMatches[0][0]), (std::vector<int>{6, 7, 8}));
    ASSERT_EQ(MatchedNeumes(r.ws.search.ChantMatches[0][1]), (std::vector<int>{1, 2}));
    RecordingCanvas window = FourthWindow();
    WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnWindow(window));

    // The line of 1-2 comes first, each line with its own score.
    std::vector<std::string> lines;
    for (const auto& item : Words(window)) {
        if ((item.x == 10 && item.y == 1270) || (item.x == 10 && item.y == 1920) ||
            item.text.rfind("score", 0) == 0) {
            lines.push_back(item.text);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{" 1 ", "score 5 (71 %)", " 6 ", "score 7 (100 %)"}));

    // The heading (from the name down to the first line) marks every match; each line
    // band runs from its top to the next one's.
    using Link = notation::ReportLink;
    const auto searched = Link::Source::SearchedChant;
    EXPECT_EQ(window.Links(), (std::vector<Link>{{searched, 1, "Zeta", {1, 2, 6, 7, 8}, 900, 1270},
                                                 {searched, 1, "Zeta", {1, 2}, 1270, 1920},
                                                 {searched, 1, "Zeta", {6, 7, 8}, 1920, 2570}}));
    EXPECT_EQ(notation::LinkAt(window.Links(), 1919)->neumes, (std::vector<int>{1, 2}));
    EXPECT_EQ(notation::LinkAt(window.Links(), 1920)->neumes, (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(notation::LinkAt(window.Links(), 899), nullptr);  // the pattern and totals
    EXPECT_EQ(notation::LinkAt(window.Links(), 2570), nullptr);

    // The printer gets the same lines and no links; a window redrawn starts at the top.
    RecordingCanvas printer = RecordingCanvas::Printer();
    WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnPrinter(printer));
    EXPECT_TRUE(printer.Links().empty());
    window.ScrollTo(0, 5000);
    WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnWindow(window));
    EXPECT_EQ(window.ScrolledTo(), (notation::CanvasPoint{0, 0}));
}

TEST(MatchReport, ScoreAndTotalsTexts) {
    struct Case {
        double score;
        double base;
        const char* text;
    };
    const Case cases[] = {
        {7, 7, "score 7 (100 %)"},
        {4, 7, "score 4 (57 %)"},  // 57.1
        {6.5, 10, "score 6.5 (65 %)"},
        {1, 8, "score 1 (13 %)"},  // 12.5 rounds away from zero
        {3, 0, "score 3"},         // no base (a pattern of types without costs)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchScoreText(c.score, c.base), c.text) << c.score << " of " << c.base;
    }
    SearchState state;
    state.MatchFound = {true, false, true};
    state.ChantMatches = {{{{1, 1}}}, {}, {{{1, 2}}, {{1, 5}}}};
    EXPECT_EQ(MatchTotalsText(state), "3 matches in 2 chants");
    state.MatchFound = {true, false, false};
    EXPECT_EQ(MatchTotalsText(state), "1 match in 1 chant");
}

TEST(MatchReport, ALabelUnderEachNeumeThatOpensItsRecord) {
    // The match 2-4 starts inside record R1 and runs into R2.
    Report r({MakeChant("Kappa", {{"R1", true, true, {1, 2}}, {"R2", false, false, {3, 4}}})},
             {2, 3, 4}, 100);
    RecordingCanvas window = FourthWindow();
    WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnWindow(window));
    const auto words = AsTexts(Words(window));
    ASSERT_EQ(words.size(), 9u);
    const std::vector<Text> line(words.begin() + 4, words.end());
    EXPECT_EQ(line, (std::vector<Text>{{" 2 ", 10, 1270},
                                       {" 1 ", 10, 1520},
                                       {"R1", 400, 1520},
                                       {"R2", 800, 1520},
                                       {"score 7 (100 %)", 1600, 1310}}));
}

// A label wider than a neume's step moves the next neume on, so that the labels of a
// match line never run into each other (on the recording canvas a character of the
// 8-point font is 80 wide: "Alleluia" takes 640).
TEST(MatchReport, ALabelWiderThanANeumeMovesTheNextOneOn) {
    Report r({MakeChant("Lambda", {{"Alleluia", true, true, {2}},
                                   {"Kyrie", false, false, {3}},
                                   {"e", false, false, {4}}})},
             {2, 3, 4}, 100);
    RecordingCanvas window = FourthWindow();
    WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnWindow(window));
    std::vector<Text> labels;
    for (const Text& t : AsTexts(Words(window))) {
        if (t.text == "Alleluia" || t.text == "Kyrie" || t.text == "e") {
            labels.push_back(t);
        }
    }
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].x, 400);
    EXPECT_EQ(labels[1].x, 400 + 640 + 80) << "a gap after the wide label";
    EXPECT_EQ(labels[2].x, labels[1].x + 400 + 80) << "Kyrie takes 400, the step and a gap";
}

TEST(MatchReport, AWrappedLineRepeatsItsMarginNumbersAndLabel) {
    // On a window 3000 wide a match neume past 1500 wraps: neumes at 400, 800, 1200,
    // then 600 lower from 400 again.
    Report r({MakeChant("Long", {{"L", true, true, {1, 2, 3, 4, 1, 2}}}),
              MakeChant("Next", {{"N", true, true, {1, 2, 3, 4, 1, 2}}})},
             {1, 2, 3, 4, 1, 2}, 100);
    RecordingCanvas window = FourthWindow(3000);
    WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnWindow(window));
    // The pattern's six glyphs run along the top (up to x = 2100, past the width).
    const std::vector<Text> words{
        {"=====================", 0, 740},
        {"   2 matches in 2 chants", 21 * 80, 740},
        {"Long", 0, 900},
        {"======================", 0, 1060},
        {" 1 ", 10, 1270},
        {" 1 ", 10, 1520},
        {"L", 400, 1520},
        {" 4 ", 10, 1870},  // the neume that opens the wrapped line
        {" 1 ", 10, 2120},
        {"L", 400, 2120},
        {"score 11 (100 %)", 1600, 1910},  // after the wrapped line's last neume
        // The next chant's heading comes 650 + 250 below the wrapped line's start,
        // less the 250 kept for the gap.
        {"Next", 0, 2520},
        {"======================", 0, 2680},
    };
    auto all = AsTexts(Words(window));
    ASSERT_GE(all.size(), words.size());
    all.resize(words.size());
    EXPECT_EQ(all, words);
    const auto glyphs = AsTexts(Glyphs(window));
    ASSERT_GE(glyphs.size(), 12u);
    const std::vector<Text> line(glyphs.begin() + 6, glyphs.begin() + 12);
    EXPECT_EQ(line, (std::vector<Text>{{"A", 400, 1270},
                                       {"F", 800, 1270},
                                       {"K", 1200, 1270},
                                       {"P", 400, 1870},
                                       {"A", 800, 1870},
                                       {"F", 1200, 1870}}));
}

TEST(MatchReport, OnThePrinterALineBelowThePageLimitStartsANewPage) {
    struct Case {
        const char* name;
        std::vector<corpus::ChantRecord> chants;
        int brokenLine;  // chant position (= match number) of the first line on page 2
    };
    std::vector<corpus::ChantRecord> fourShort;
    for (int k = 1; k <= 4; ++k) {
        fourShort.push_back(MakeChant("C" + std::to_string(k), {{"X", true, true, {1}}}));
    }
    std::vector<corpus::ChantRecord> withLong = fourShort;
    withLong.push_back(MakeChant("Many", {{"M", true, true, std::vector<int>(20, 1)}}));
    const Case cases[] = {
        // Title 0-160, pattern at 260, rule at 900, the first heading at 1060: one-match
        // chants put their lines at 1430, 2450, 3470, 4490; Many's lines start at 5510,
        // 650 apart: line 16 at 15260 stays; line 17 would start at 15910, below
        // 16848 - 1000, and goes to the next page.
        {"the line's own page limit", withLong, 17},
        // One chant of 30: lines at 1430 + 650 k; line 23 at 15730 passes the line limit
        // but its first neume is below 16848 - 1400, which breaks the page there.
        {"the first neume's page limit",
         {MakeChant("Many", {{"M", true, true, std::vector<int>(30, 1)}})},
         23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report r(c.chants, {1}, 0);
        RecordingCanvas printer = RecordingCanvas::Printer();
        WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnPrinter(printer));
        EXPECT_EQ(printer.Texts().front().text, kMatchReportTitle);
        EXPECT_EQ(printer.Texts().front().y, 0);
        ASSERT_EQ(ItemsOf(printer, RecordedItem::Kind::NewPage).size(), 1u);
        EXPECT_EQ(printer.Items().back().kind, RecordedItem::Kind::EndDoc);
        EXPECT_EQ(printer.EndedJobs(), 1);
        const std::string d = " " + std::to_string(c.brokenLine) + " ";
        const std::string before = " " + std::to_string(c.brokenLine - 1) + " ";
        bool sawBroken = false;
        bool sawBefore = false;
        for (const auto& item : printer.Texts()) {
            if (item.text == d && item.x == 10 && item.y == 100) {
                EXPECT_EQ(item.page, 2);
                sawBroken = true;
            }
            if (item.text == before && item.x == 10 && item.page == 1 && item.y < 15848) {
                sawBefore = true;
            }
        }
        EXPECT_TRUE(sawBroken);
        EXPECT_TRUE(sawBefore);
        const auto glyphs = Glyphs(printer);
        const auto firstOnPage2 = std::find_if(glyphs.begin(), glyphs.end(),
                                               [](const RecordedItem& g) { return g.page == 2; });
        ASSERT_NE(firstOnPage2, glyphs.end());
        EXPECT_EQ(firstOnPage2->x, 400);
        EXPECT_EQ(firstOnPage2->y, 100);
        EXPECT_EQ((firstOnPage2 + 1)->y, 750);  // the next line, 650 lower
    }
}

TEST(MatchReport, OnlyChantsWithMatchesOfTheLastSearchAppear) {
    Report r({MakeChant("Alpha", {{"A", true, true, {2, 3, 4}}}),
              MakeChant("Beta", {{"B", true, true, {1, 1}}}),
              MakeChant("Gamma", {{"G", true, true, {2, 3, 4}}})},
             {2, 3, 4}, 100, {1, 2});
    RecordingCanvas window = FourthWindow();
    WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnWindow(window));
    std::vector<std::string> names;
    for (const auto& item : Words(window)) {
        if (item.x == 0 && item.text.find('=') == std::string::npos) {
            names.push_back(item.text);
        }
    }
    EXPECT_EQ(names, std::vector<std::string>{"Alpha"});
}

TEST(MatchReport, ChantsLoadedOrReplacedAfterTheSearchDoNotChangeIt) {
    Report r({MakeChant("Alpha", {{"A", true, true, {1, 2, 3, 4}}}),
              MakeChant("Delta", {{"D", true, true, {2, 3, 4}}})},
             {2, 3, 4}, 100);
    RecordingCanvas before = FourthWindow();
    WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnWindow(before));

    struct Change {
        const char* name;
        std::vector<corpus::ChantRecord> chants;
    };
    const Change changes[] = {
        {"more chants loaded",
         {r.ws.corpus.Chants[0], r.ws.corpus.Chants[1],
          MakeChant("Gamma", {{"G", true, true, {2, 3, 4}}})}},
        {"the chants reordered", {r.ws.corpus.Chants[1], r.ws.corpus.Chants[0]}},
        {"the chants replaced by shorter ones", {MakeChant("Short", {{"S", true, true, {1}}})}},
        {"no chants", {}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Workspace ws = r.ws;
        ws.corpus.Chants = change.chants;
        RecordingCanvas after = FourthWindow();
        WriteMatchReport(ws.search, ws.catalogue, notation::Destination::OnWindow(after));
        EXPECT_EQ(after.Dump(), before.Dump());
    }
}

TEST(MatchReport, PrintMatchesPrintsTheSameReportInTheBusyState) {
    Report r({MakeChant("Alpha", {{"A", true, true, {1, 2, 3, 4}}, {"B", false, false, {2, 3}}})},
             {2, 3, 4}, 50);
    RecordingCanvas window = FourthWindow();
    WriteMatchReport(r.ws.search, r.ws.catalogue, notation::Destination::OnWindow(window));
    RecordingCanvas printer = RecordingCanvas::Printer(notation::kTextReportWidth);
    r.ui.events.clear();
    PrintMatches(r.ws, r.ui, printer);
    EXPECT_EQ(r.ui.events, (std::vector<std::string>{"busy", "idle"}));
    EXPECT_EQ(printer.EndedJobs(), 1);
    // The printer has the title as its first line, so everything below sits one line
    // (160) lower than on the window.
    std::vector<Text> printed = AsTexts(printer.Texts());
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.front(), (Text{kMatchReportTitle, 0, 0}));
    printed.erase(printed.begin());
    std::vector<Text> shown = AsTexts(window.Texts());
    ASSERT_EQ(printed.size(), shown.size());
    for (std::size_t k = 0; k < shown.size(); ++k) {
        shown[k].y += 160;
        EXPECT_EQ(printed[k], shown[k]);
    }
}

TEST(MatchReport, PrintsToAPdfFile) {
    Report r({MakeChant("Many", {{"M", true, true, std::vector<int>(30, 1)}})}, {1}, 0);
    tesselo::testing::TempDir dir;
    const std::string path = dir.File("matches.pdf");
    notation::qt::PdfFile file(path);
    ASSERT_TRUE(file.Open());
    {
        notation::qt::PrinterCanvas printer(*file.Writer());
        PrintMatches(r.ws, r.ui, printer);
        EXPECT_EQ(printer.EndedJobs(), 1);
        EXPECT_EQ(printer.Pages(), 2);
    }
    ASSERT_TRUE(file.Save(true)) << file.Failure();
    const std::string pdf = tesselo::testing::ReadAll(path);
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    int pages = 0;
    const std::string page = "/Type /Page";
    for (auto at = pdf.find(page); at != std::string::npos; at = pdf.find(page, at + 1)) {
        pages += pdf.compare(at, page.size() + 1, page + "s") != 0 ? 1 : 0;
    }
    EXPECT_EQ(pages, 2);
}

}  // namespace
}  // namespace tesselo::search
