#include "notation/qt/image_canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainter>

#include "notation/canvas_sizes.h"
#include "notation/page_flow.h"
#include "notation/qt/neume_fonts.h"
#include "testing/test_paths.h"

namespace tesselo::notation::qt {
namespace {

bool IsWhite(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

int DifferentPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return count;
}

TEST(ImageCanvas, MapsTwipsToPixelsByTheDpi) {
    const struct {
        double dpi;
        int side;  // pixels of 1500 twips
    } cases[] = {{96, 100}, {144, 150}, {192, 200}};
    for (const auto& c : cases) {
        ImageCanvas canvas(kTextReportWidth, kTextReportHeight, c.dpi);
        EXPECT_EQ(canvas.Image().width(), std::lround(kTextReportWidth * c.dpi / 1440)) << c.dpi;
        EXPECT_EQ(canvas.Image().height(), std::lround(kTextReportHeight * c.dpi / 1440)) << c.dpi;
        EXPECT_EQ(canvas.Width(), kTextReportWidth);
        EXPECT_FLOAT_EQ(canvas.ToTwips(c.side), 1500) << c.dpi;
        canvas.InvertBox(1500, 1500, 1500, 1500);
        const QImage& image = canvas.Image();
        EXPECT_FALSE(IsWhite(image, c.side, c.side)) << c.dpi;
        EXPECT_FALSE(IsWhite(image, 2 * c.side - 1, 2 * c.side - 1)) << c.dpi;
        EXPECT_TRUE(IsWhite(image, c.side - 1, c.side)) << c.dpi;
        EXPECT_TRUE(IsWhite(image, 2 * c.side, c.side)) << c.dpi;
    }
}

TEST(ImageCanvas, InvertingTwiceRestoresEveryPixel) {
    ImageCanvas canvas(4000, 2000);
    canvas.CurrentX = 300;
    canvas.CurrentY = 600;
    canvas.PrintItems({"Kyrie eleison"});
    canvas.DrawBox(200, 200, 1000, 1000);
    const QImage before = canvas.Image().copy();
    canvas.InvertBox(350, 650, 400, 400);
    const int changed = DifferentPixels(before, canvas.Image());
    EXPECT_GT(changed, 0);
    EXPECT_LE(changed, 27 * 27) << "only the box's pixels change";
    canvas.InvertBox(350, 650, 400, 400);
    EXPECT_EQ(DifferentPixels(before, canvas.Image()), 0);
}

TEST(ImageCanvas, TransparentTextTouchesOnlyItsCharacters) {
    ImageCanvas canvas(3000, 1500);
    canvas.InvertBox(0, 0, 3000, 1500);  // all black
    const QImage black = canvas.Image().copy();
    canvas.CurrentX = 200;
    canvas.CurrentY = 200;
    canvas.PrintItems({"Kyrie"});
    EXPECT_EQ(DifferentPixels(black, canvas.Image()), 0) << "black letters on black, nothing else";
    canvas.FontTransparent = false;
    canvas.CurrentX = 200;
    canvas.CurrentY = 800;
    canvas.PrintItems({"Kyrie"});
    EXPECT_GT(DifferentPixels(black, canvas.Image()), 0) << "opaque text fills its background";
}

TEST(ImageCanvas, GrowsKeepingItsDrawingAndClsKeepsTheHeight) {
    ImageCanvas canvas(kTextReportWidth, kTextReportHeight);
    int changes = 0;
    canvas.hooks.changed = [&] { ++changes; };
    canvas.CurrentX = 100;
    canvas.CurrentY = 100;
    canvas.PrintItems({"top"});
    const QImage before = canvas.Image();
    GrowCanvas(canvas, 30000);
    EXPECT_EQ(canvas.Height(), 35000);
    EXPECT_EQ(canvas.Image().height(), std::lround(35000 / 15.0));
    EXPECT_EQ(DifferentPixels(before, canvas.Image()), 0) << "the drawing stays";
    EXPECT_TRUE(IsWhite(canvas.Image(), 10, canvas.Image().height() - 1));
    GrowCanvas(canvas, 90000);
    EXPECT_EQ(canvas.Height(), 95000) << "past the 80000 twips windows once stopped at";
    EXPECT_GE(changes, 3);

    canvas.CurrentY = 94990;  // below the image's last row: not visible, no failure
    canvas.PrintItems({"below"});
    canvas.Cls();
    EXPECT_EQ(canvas.Height(), 95000);
    EXPECT_EQ(canvas.CurrentY, 0);
    QImage white(canvas.Image().size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(DifferentPixels(canvas.Image(), white), 0);
}

// A drawing over several tiles: text and boxes that cross a tile's edge, and an
// inversion across it, read back whole.
TEST(ImageCanvas, DrawsAcrossTilesAsOnOneImage) {
    const float edge = ImageCanvas::kTilePixels * 15.0f;  // twips of one tile at 96 dpi
    ImageCanvas canvas(3000, 3 * edge);
    canvas.DrawBox(100, edge - 300, 1000, 600);
    const QImage image = canvas.Image();
    const int edgeRow = ImageCanvas::kTilePixels;
    // The box's left side stands near column 7 (100 twips), its bottom on row edge + 20.
    const auto leftSideAt = [&image](int row) {
        return !IsWhite(image, 6, row) || !IsWhite(image, 7, row);
    };
    EXPECT_TRUE(leftSideAt(edgeRow - 10)) << "the box's left side above the edge";
    EXPECT_TRUE(leftSideAt(edgeRow + 10)) << "and below it";
    EXPECT_TRUE(!IsWhite(image, 30, edgeRow + 19) || !IsWhite(image, 30, edgeRow + 20))
        << "its bottom side in the next tile";
    EXPECT_TRUE(IsWhite(image, 30, edgeRow)) << "nothing inside the box";
    canvas.InvertBox(0, edge - 150, 3000, 300);
    EXPECT_EQ(DifferentPixels(image, canvas.Image()), 200 * 20) << "every pixel of the band";
    canvas.InvertBox(0, edge - 150, 3000, 300);
    EXPECT_EQ(DifferentPixels(image, canvas.Image()), 0);
}

// The canvas keeps its drawing as steps: shown at another resolution (a zoom) it is
// drawn again from them, and back at the first resolution it is the same to the pixel.
TEST(ImageCanvas, ShowsItsDrawingAtAnyResolutionFromWhatWasDrawn) {
    ImageCanvas canvas(3000, 6000);
    canvas.CurrentX = 200;
    canvas.CurrentY = 300;
    canvas.PrintItems({"Kyrie"});
    canvas.DrawLine(100, 1500, 2800, 1500, 20);
    canvas.FillPolygon({{400, 2000}, {700, 2000}, {700, 2300}, {400, 2300}});
    canvas.DrawBox(1000, 2000, 400, 400);
    canvas.InvertBox(150, 250, 800, 400);  // over the text: inverted after it
    const QImage first = canvas.Image();

    canvas.SetDpi(192);
    const QImage twice = canvas.Image();
    EXPECT_EQ(twice.width(), 2 * first.width());
    EXPECT_EQ(twice.height(), 2 * first.height());
    const auto at = [](float twips) { return static_cast<int>(twips * 192 / 1440); };
    EXPECT_EQ(qGray(twice.pixel(at(550), at(2150))), 0) << "the filled head";
    EXPECT_EQ(qGray(twice.pixel(at(160), at(260))), 0) << "the inverted corner";

    canvas.SetDpi(96);
    EXPECT_EQ(DifferentPixels(first, canvas.Image()), 0);
}

TEST(ImageCanvas, KeepsTheStepsOfATallDrawingAndTheTilesOfAFewScreensOnly) {
    ImageCanvas canvas(kChantWindowWidth, kChantWindowHeight, 4 * 96);
    const int lines = 4000;
    for (int k = 0; k < lines; ++k) {
        GrowCanvas(canvas, 600.0f * static_cast<float>(k));
        canvas.CurrentY = 600.0f * static_cast<float>(k);
        canvas.PrintItems({"line"});
    }
    // The whole drawing is shown, tile by tile, as a scrolled window shows it.
    QImage sink(canvas.PixelWidth(), 1, QImage::Format_Grayscale8);
    {
        QPainter painter(&sink);
        canvas.PaintRows(painter, 0, canvas.PixelHeight());
    }
    EXPECT_EQ(canvas.StepCount(), static_cast<std::size_t>(lines));
    const std::size_t tileBytes =
        static_cast<std::size_t>(canvas.PixelWidth()) * ImageCanvas::kTilePixels;
    EXPECT_LE(canvas.KeptTiles() * tileBytes, std::max(ImageCanvas::kKeptTileBytes, 4 * tileBytes));
    EXPECT_GT(canvas.PixelHeight() / ImageCanvas::kTilePixels,
              4 * static_cast<int>(canvas.KeptTiles()))
        << "the test draws far more than is kept";
}

TEST(ImageCanvas, RestartsEmptyAtAnotherWidthAndItsFirstHeight) {
    ImageCanvas canvas(kChantWindowWidth, kChantWindowHeight);
    GrowCanvas(canvas, 50000);
    canvas.PrintItems({"gone"});
    canvas.Restart(5000);
    EXPECT_EQ(canvas.Width(), 5000);
    EXPECT_EQ(canvas.Height(), kChantWindowHeight);
    EXPECT_EQ(canvas.PixelWidth(), std::lround(5000 / 15.0));
    EXPECT_EQ(canvas.StepCount(), 0u);
    QImage white(canvas.Image().size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(DifferentPixels(canvas.Image(), white), 0);
}

TEST(ImageCanvas, SaysSoWhenTheDrawingGoesBelowItsLargestHeight) {
    ImageCanvas canvas(kTextReportWidth, kTextReportHeight);
    canvas.CurrentY = kMaxCanvasHeight - 2000;
    canvas.PrintItems({"last kept"});
    EXPECT_FALSE(canvas.Cut());
    canvas.CurrentY = kMaxCanvasHeight + 100;
    canvas.PrintItems({"not kept"});
    EXPECT_TRUE(canvas.Cut());
    EXPECT_EQ(canvas.Height(), kMaxCanvasHeight) << "grown to show the notice";
    // The notice stands in the last lines.
    const int bottom = canvas.PixelHeight();
    QImage foot(canvas.PixelWidth(), 40, QImage::Format_Grayscale8);
    foot.fill(Qt::white);
    {
        QPainter painter(&foot);
        painter.translate(0, -(bottom - 40));
        canvas.PaintRows(painter, bottom - 40, bottom);
    }
    int dark = 0;
    for (int y = 0; y < foot.height(); ++y) {
        for (int x = 0; x < foot.width(); ++x) {
            dark += qGray(foot.pixel(x, y)) < 128;
        }
    }
    EXPECT_GT(dark, 50) << "the notice is written at the foot";
    canvas.Cls();
    EXPECT_FALSE(canvas.Cut());
}

// The caption, showing and hiding are the window's (its port, tested with the
// windows); pages and print jobs do nothing to a window canvas.
TEST(ImageCanvas, IsNoPrinterAndIgnoresPagesAndJobs) {
    ImageCanvas canvas(1000, 1000);
    int changes = 0;
    canvas.hooks.changed = [&] { ++changes; };
    canvas.CurrentX = 300;
    canvas.CurrentY = 400;
    const QImage before = canvas.Image().copy();
    canvas.NewPage();
    canvas.EndDoc();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(canvas.CurrentX, 300);
    EXPECT_EQ(canvas.CurrentY, 400);
    EXPECT_EQ(canvas.Image(), before);
    EXPECT_FALSE(canvas.IsPrinter());
}

TEST(ImageCanvas, DefaultFontLinesFitTheChantMarginRows) {
    ImageCanvas canvas(kChantWindowWidth, kChantWindowHeight);
    EXPECT_EQ(canvas.Font, kDefaultCanvasFont);
    EXPECT_GT(canvas.LineHeight(), 120);
    EXPECT_LT(canvas.LineHeight(), 250);
    EXPECT_LT(canvas.TextWidth(" 999 "), 395) << "margin numbers end before the first neume";
    EXPECT_NEAR(canvas.TextWidth("abcabc"), 2 * canvas.TextWidth("abc"), 16);
    EXPECT_GT(canvas.AverageCharWidth(), 40);
    canvas.Font.Size = 16;
    EXPECT_GT(canvas.LineHeight(), 300);
}

TEST(ImageCanvas, DrawsTheBundledNeumeFont) {
    const auto families = LoadNeumeFonts(tesselo::testing::ProgramFolder().string());
    ASSERT_NE(std::find(families.begin(), families.end(), "Tesselo Neumes"), families.end());
    ImageCanvas canvas(2000, 1000);
    canvas.Font = {"Tesselo Neumes", 12, false};
    const QFontInfo info(QFont(QStringLiteral("Tesselo Neumes"), 12));
    EXPECT_EQ(info.family().toStdString(), "Tesselo Neumes");
    const QImage blank = canvas.Image().copy();
    canvas.CurrentX = 400;
    canvas.CurrentY = 300;
    canvas.PrintItems({std::string(1, static_cast<char>(34))});
    EXPECT_GT(DifferentPixels(blank, canvas.Image()), 0);
}

}  // namespace
}  // namespace tesselo::notation::qt
