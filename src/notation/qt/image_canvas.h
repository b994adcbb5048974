#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "notation/canvas.h"
#include "notation/qt/font_cache.h"

namespace tesselo::notation::qt {

// A window canvas: it draws into images that it keeps, so the window shows the
// drawing again whenever it is uncovered, until Cls. One pixel is 1440 / dpi
// twips (15 at 96 dpi). The drawing is kept as a column of tiles, each an image of
// kTilePixels rows made when something is first drawn on it, in shades of grey
// (the drawing is black on white), so that a tall drawing costs only what it
// holds. The canvas grows with Height (GrowCanvas, up to kMaxCanvasHeight) and
// never shrinks. Drawing below the largest height is not kept: the canvas then
// says so on its last lines (Cut() is true until Cls). Drawing below a smaller
// height goes on and is not visible until the canvas grows. Text is drawn
// transparent: only the pixels of the characters change.
//
// The widget that shows the drawing fills in the hook `changed`, which asks it to
// repaint (and to resize when the canvas grew); the widget is the window's port.
class ImageCanvas : public Canvas {
public:
    static constexpr int kTilePixels = 2048;
    // The words the canvas writes at its foot when drawing went below its largest height.
    static constexpr const char* kCutNotice =
        "The window cannot grow any further: what follows here is not shown. Print it, "
        "or show fewer chants at a time.";

    ImageCanvas(float width, float height, double dpi = 96,
                CanvasFont defaultFont = kDefaultCanvasFont);

    bool IsPrinter() const override { return false; }
    float Width() const override { return width_; }
    float Height() const override { return height_; }

    void DrawBox(float x, float y, float w, float h) override;
    void DrawLine(float x1, float y1, float x2, float y2, float thickness) override;
    void FillPolygon(const std::vector<CanvasPoint>& points) override;
    void DrawPicture(float x, float y, float w, float h, const std::string& encoded) override;
    // Inverts the pixels of the rectangle; inverting it again restores them.
    void InvertBox(float x, float y, float w, float h);

    // The size of the drawing in pixels.
    int PixelWidth() const { return widthPixels_; }
    int PixelHeight() const { return heightPixels_; }
    // The whole drawing as one image, one pixel per 1440 / dpi twips.
    QImage Image() const;
    // Paints the part of the drawing within rows top..bottom (pixels) with the
    // painter, whose coordinates are the drawing's pixels.
    void PaintRows(QPainter& painter, int top, int bottom) const;
    double Dpi() const { return dpi_; }
    double PixelsPerTwip() const { return dpi_ / 1440.0; }
    // A position in pixels of the image, in twips.
    float ToTwips(double pixels) const { return static_cast<float>(pixels / PixelsPerTwip()); }
    // True when something was drawn below the largest height since the last Cls.
    bool Cut() const { return cut_; }

    struct Hooks {
        std::function<void()> changed;
    };
    Hooks hooks;

protected:
    float MeasureWidth(const CanvasFont& font, const std::string& text) const override;
    float MeasureLineHeight(const CanvasFont& font) const override;
    float MeasureAverageCharWidth(const CanvasFont& font) const override;
    void DrawText(float x, float y, const std::string& text) override;
    void ClearDrawing() override;
    void EjectPage() override {}
    void EndJob() override {}
    void SetHeight(float height) override;

private:
    int Pixels(float twips) const;
    void Changed();
    // Runs draw with a painter on every tile that rows top..bottom (pixels) touch,
    // translated so that it paints in the drawing's pixels.
    void PaintOnTiles(double top, double bottom, const std::function<void(QPainter&)>& draw);
    QImage& Tile(std::size_t index);
    // Notes drawing from twips y on: below the largest height it is cut.
    bool Keeps(float y);
    void WriteCutNotice();

    float width_;
    float height_;
    double dpi_;
    int widthPixels_;
    int heightPixels_;
    std::vector<QImage> tiles_;  // null until drawn on
    QImage metricsDevice_;       // the dpi for the fonts
    bool cut_ = false;
    mutable detail::FontCache fonts_;
};

}  // namespace tesselo::notation::qt
