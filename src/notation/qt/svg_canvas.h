#pragma once

#include <QPainter>
#include <QPicture>
#include <string>
#include <vector>

#include "notation/canvas.h"
#include "notation/qt/font_cache.h"

namespace tesselo::notation::qt {

// A canvas for one SVG file: a window-like canvas of a fixed width that keeps what is
// drawn and writes it out with Save, once the height of the drawing is known. It
// grows as a window does (GrowCanvas) and has no pages.
class SvgCanvas : public Canvas {
public:
    explicit SvgCanvas(float width, CanvasFont defaultFont = kDefaultCanvasFont);
    ~SvgCanvas() override;

    bool IsPrinter() const override { return false; }
    float Width() const override { return width_; }
    float Height() const override { return height_; }

    void DrawBox(float x, float y, float w, float h) override;
    void DrawLine(float x1, float y1, float x2, float y2, float thickness) override;
    void FillPolygon(const std::vector<CanvasPoint>& points) override;
    void DrawPicture(float x, float y, float w, float h, const std::string& encoded) override;

    // Writes the drawing into an SVG file of the canvas's width and the given height
    // (twips), titled title; false when the file cannot be written. Ends the drawing.
    bool Save(const std::string& path, float height, const std::string& title);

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
    double PixelsPerTwip() const;

    float width_;
    float height_;
    QPicture picture_;
    QPainter painter_;
    mutable detail::FontCache fonts_;
};

}  // namespace tesselo::notation::qt
