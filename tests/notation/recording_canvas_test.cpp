#include "notation/recording_canvas.h"

#include <gtest/gtest.h>

namespace tesselo::notation {
namespace {

TEST(RecordingCanvas, MeasuresByItsFixedRules) {
    RecordingCanvas canvas = RecordingCanvas::Window();
    EXPECT_EQ(canvas.Font, kDefaultCanvasFont);
    const struct {
        float size;
        const char* text;
        float width;
        float line;
    } cases[] = {{8, "abc", 240, 160},
                 {6, "q", 60, 120},
                 {12, "A", 120, 240},
                 {10, "\xC3\xA9t\xC3\xA9", 300, 200}};
    for (const auto& c : cases) {
        canvas.Font.Size = c.size;
        EXPECT_EQ(canvas.TextWidth(c.text), c.width) << c.text;
        EXPECT_EQ(canvas.LineHeight(), c.line) << c.size;
        EXPECT_EQ(canvas.AverageCharWidth(), c.size * 10) << c.size;
    }
}

TEST(RecordingCanvas, DumpsEveryEventOnItsOwnLine) {
    RecordingCanvas window = RecordingCanvas::Window(4000, 1000);
    window.SetCaption("Kyrie \"A\"");
    window.Cls();
    window.Font = {"Times New Roman", 6, true};
    window.CurrentX = 12.5f;
    window.PrintItems({{"\x01\xC3\xA9", Separator::Semicolon}});
    window.FontTransparent = false;
    window.PrintItems({{"x"}});
    window.DrawBox(1, 2, 3, 4);
    window.InvertBox(350, 650, 400, 400);
    window.Show();
    window.Hide();
    EXPECT_EQ(window.Dump(),
              "caption \"Kyrie \\u{22}A\\u{22}\"\n"
              "cls\n"
              "text 12.5 0 [Times New Roman 6 italic] \"\\u{1}\\u{E9}\"\n"
              "text 132.5 0 [Times New Roman 6 italic] \"x\" opaque\n"
              "box 1 2 3 4\n"
              "invert 350 650 400 400\n"
              "show\n"
              "hide\n");
}

TEST(RecordingCanvas, PrinterCountsPagesAndJobsAndIgnoresWindowOperations) {
    RecordingCanvas printer = RecordingCanvas::Printer();
    printer.PrintItems({"a"});
    printer.NewPage();
    printer.PrintItems({"b"});
    printer.SetCaption("x");
    printer.InvertBox(0, 0, 10, 10);
    printer.Show();
    printer.EndDoc();
    printer.PrintItems({"c"});
    const auto texts = printer.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].page, 1);
    EXPECT_EQ(texts[1].page, 2);
    EXPECT_EQ(texts[2].page, 1);  // the next job
    EXPECT_EQ(printer.EndedJobs(), 1);
    EXPECT_EQ(printer.Dump(),
              "text 0 0 [Helvetica 8] \"a\"\nnewpage 2\ntext 0 0 [Helvetica 8] \"b\"\nenddoc\n"
              "text 0 0 [Helvetica 8] \"c\"\n");
}

// A blank window lays out its drawing as a recording one does and keeps its state, but
// none of the items.
TEST(RecordingCanvas, ABlankWindowKeepsItsStateButNoItem) {
    RecordingCanvas recording = RecordingCanvas::Window(4000, 1000);
    RecordingCanvas blank = RecordingCanvas::BlankWindow(4000, 1000);
    for (RecordingCanvas* window : {&recording, &blank}) {
        window->SetCaption("Clusters");
        window->Show();
        window->PrintItems({{"Group no: ", Separator::Comma}, {2.0}});
        window->PrintItems({{"abc", Separator::Semicolon}});
        window->DrawBox(1, 2, 3, 4);
    }
    EXPECT_FALSE(recording.Items().empty());
    EXPECT_TRUE(blank.Items().empty());
    EXPECT_EQ(blank.Caption(), "Clusters");
    EXPECT_TRUE(blank.Visible());
    EXPECT_EQ(blank.CurrentX, recording.CurrentX);
    EXPECT_EQ(blank.CurrentY, recording.CurrentY);
}

}  // namespace
}  // namespace tesselo::notation
