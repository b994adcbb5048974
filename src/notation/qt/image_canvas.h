#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "notation/canvas.h"
#include "notation/qt/font_cache.h"

namespace tesselo::notation::qt {

// A window canvas: it keeps what is drawn on it as a list of drawing steps in
// twips, so the window shows the drawing again whenever it is uncovered, until Cls,
// and can show it at any resolution (zoom). One pixel is 1440 / dpi twips (15 at 96
// dpi). The pixels are made from the steps as they come into view, a band of
// kTilePixels rows (a tile) at a time, in shades of grey (the drawing is black on
// white); only the tiles last shown are kept, so a tall drawing at a large zoom costs
// the steps it holds, not its pixels. The canvas grows with Height (GrowCanvas, up to
// kMaxCanvasHeight) and never shrinks, except when it is made afresh for a new width
// (Restart). Drawing below the largest height is not kept: the canvas then says so on
// its last lines (Cut() is true until Cls). Drawing below a smaller height is kept and
// shows once the canvas grows. Text is drawn transparent: only the pixels of the
// characters change.
//
// The widget that shows the drawing fills in the hook `changed`, which asks it to
// repaint (and to resize when the canvas grew); the widget is the window's port.
class ImageCanvas : public Canvas {
public:
    static constexpr int kTilePixels = 1024;
    // The pixels of the tiles kept at most (bytes); at least four tiles are kept.
    static constexpr std::size_t kKeptTileBytes = 96u << 20;
    // The height of the bands by which the steps are found (twips).
    static constexpr float kBandTwips = 4000;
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

    // Shows the same drawing at another resolution (a zoom): its pixels are made again.
    void SetDpi(double dpi);
    // Makes the canvas afresh for a drawing of another width: empty, as tall as it was
    // made first, at the same resolution.
    void Restart(float width);

    // The size of the drawing in pixels.
    int PixelWidth() const { return widthPixels_; }
    int PixelHeight() const { return heightPixels_; }
    // The whole drawing as one image, one pixel per 1440 / dpi twips.
    QImage Image() const;
    // Paints the part of the drawing within rows top..bottom (pixels) with the
    // painter, whose coordinates are the drawing's pixels.
    void PaintRows(QPainter& painter, int top, int bottom) const;
    // How many drawing steps the canvas keeps (for the tests of its memory).
    std::size_t StepCount() const { return steps_.size(); }
    // How many tiles of pixels it keeps at present.
    std::size_t KeptTiles() const { return tiles_.size(); }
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
    // One drawing step, in twips, with the rows (twips) its pixels may touch.
    struct Step {
        enum class Kind { Text, Box, Line, Polygon, Picture, Invert, CutNotice };
        Kind kind = Kind::Text;
        float x = 0, y = 0, w = 0, h = 0;  // Line: from (x, y) to (w, h)
        float thickness = 0;
        float top = 0, bottom = 0;
        CanvasFont font;
        bool transparent = true;
        std::string text;
        std::vector<CanvasPoint> points;
        QImage picture;  // decoded once; shared by the copies Qt makes
        // A step over the box (x, y, w, h), its rows reaching a pen's width beyond it.
        static Step OverBox(Kind kind, float x, float y, float w, float h);
    };

    int Pixels(float twips) const;
    void Changed();
    // Keeps a step and draws it on the tiles kept that it touches.
    void Add(Step step);
    // Draws steps on a tile; the painter, if open, is ended before an inversion.
    void Draw(const Step& step, QImage& tile, std::size_t index) const;
    // The tile of rows index * kTilePixels on, made from the steps when not kept.
    QImage& Tile(std::size_t index) const;
    void ForgetTiles();
    // Notes drawing from twips y on: below the largest height it is cut.
    bool Keeps(float y);
    void WriteCutNotice();

    float width_;
    float firstHeight_;
    float height_;
    double dpi_;
    int widthPixels_;
    int heightPixels_;
    std::vector<Step> steps_;
    // The steps by bands of kBandTwips rows: each band lists, in order, the steps
    // that may touch it.
    std::vector<std::vector<std::uint32_t>> bands_;
    // The tiles made, by index, and their order of last use (the last at the back).
    mutable std::map<std::size_t, QImage> tiles_;
    mutable std::list<std::size_t> tileUse_;
    QImage metricsDevice_;  // the dpi for the fonts
    bool cut_ = false;
    mutable detail::FontCache fonts_;
};

}  // namespace tesselo::notation::qt
