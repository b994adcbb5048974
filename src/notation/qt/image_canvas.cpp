#include "notation/qt/image_canvas.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "notation/page_flow.h"

namespace tesselo::notation::qt {
namespace {

// The foot of the largest canvas that holds the notice of a cut drawing (twips).
constexpr float kCutNoticeRoom = 600;

void SetDpi(QImage& image, double dpi) {
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

}  // namespace

ImageCanvas::ImageCanvas(float width, float height, double dpi, CanvasFont defaultFont)
    : Canvas(std::move(defaultFont)),
      width_(width),
      height_(std::min(height, kMaxCanvasHeight)),
      dpi_(dpi > 0 ? dpi : 96),
      widthPixels_(std::max(1, Pixels(width_))),
      heightPixels_(std::max(1, Pixels(height_))),
      metricsDevice_(1, 1, QImage::Format_Grayscale8) {
    SetDpi(metricsDevice_, dpi_);
    fonts_.SetDevice(&metricsDevice_, PixelsPerTwip());
}

int ImageCanvas::Pixels(float twips) const {
    return static_cast<int>(std::lround(static_cast<double>(twips) * PixelsPerTwip()));
}

void ImageCanvas::Changed() {
    if (hooks.changed) {
        hooks.changed();
    }
}

QImage& ImageCanvas::Tile(std::size_t index) {
    if (index >= tiles_.size()) {
        tiles_.resize(index + 1);
    }
    QImage& tile = tiles_[index];
    if (tile.isNull()) {
        tile = QImage(widthPixels_, kTilePixels, QImage::Format_Grayscale8);
        SetDpi(tile, dpi_);
        tile.fill(Qt::white);
    }
    return tile;
}

void ImageCanvas::PaintOnTiles(double top, double bottom,
                               const std::function<void(QPainter&)>& draw) {
    const double lowest = std::min(bottom, static_cast<double>(heightPixels_));
    if (lowest < 0 || top >= lowest) {
        return;
    }
    const auto first = static_cast<std::size_t>(std::max(0.0, top) / kTilePixels);
    const auto last = static_cast<std::size_t>(lowest / kTilePixels);
    for (std::size_t t = first; t <= last; ++t) {
        QPainter painter(&Tile(t));
        painter.translate(0, -static_cast<double>(t) * kTilePixels);
        draw(painter);
    }
}

bool ImageCanvas::Keeps(float y) {
    if (y <= kMaxCanvasHeight - kCutNoticeRoom) {
        return true;
    }
    if (!cut_) {
        cut_ = true;
        SetHeight(kMaxCanvasHeight);
        WriteCutNotice();
    }
    return false;
}

void ImageCanvas::WriteCutNotice() {
    const float top = kMaxCanvasHeight - kCutNoticeRoom;
    const double s = PixelsPerTwip();
    PaintOnTiles(top * s, kMaxCanvasHeight * s, [&](QPainter& painter) {
        painter.fillRect(QRectF(0, top * s, widthPixels_, kCutNoticeRoom * s), Qt::white);
        painter.setRenderHint(QPainter::TextAntialiasing);
        fonts_.DrawText(painter, kDefaultCanvasFont, true, 100, top + 100, kCutNotice);
    });
}

void ImageCanvas::DrawText(float x, float y, const std::string& text) {
    if (!Keeps(y)) {
        return;
    }
    // A line's glyphs stay within a line height above and two below its top.
    const float line = fonts_.LineHeight(Font);
    const double s = PixelsPerTwip();
    PaintOnTiles((y - line) * s, (y + 2 * line) * s, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::TextAntialiasing);
        fonts_.DrawText(painter, Font, FontTransparent, x, y, text);
    });
    Changed();
}

float ImageCanvas::MeasureWidth(const CanvasFont& font, const std::string& text) const {
    return fonts_.TextWidth(font, text);
}
float ImageCanvas::MeasureLineHeight(const CanvasFont& font) const {
    return fonts_.LineHeight(font);
}
float ImageCanvas::MeasureAverageCharWidth(const CanvasFont& font) const {
    return fonts_.AverageCharWidth(font);
}

void ImageCanvas::DrawPicture(float x, float y, float w, float h, const std::string& encoded) {
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(encoded.data()),
                                            static_cast<int>(encoded.size()));
    if (picture.isNull()) {
        DrawBox(x, y, w, h);
        return;
    }
    if (!Keeps(y)) {
        return;
    }
    const double s = PixelsPerTwip();
    PaintOnTiles(y * s - 1, (y + h) * s + 1, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(x * s, y * s, w * s, h * s), picture);
    });
    Changed();
}

void ImageCanvas::DrawBox(float x, float y, float w, float h) {
    if (!Keeps(y)) {
        return;
    }
    const double s = PixelsPerTwip();
    PaintOnTiles(y * s - 1, (y + h) * s + 1, [&](QPainter& painter) {
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(x * s, y * s, w * s, h * s));
    });
    Changed();
}

void ImageCanvas::DrawLine(float x1, float y1, float x2, float y2, float thickness) {
    if (!Keeps(std::max(y1, y2))) {
        return;
    }
    const double s = PixelsPerTwip();
    const double pen = std::max(1.0, thickness * s);
    PaintOnTiles(std::min(y1, y2) * s - pen, std::max(y1, y2) * s + pen, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(x1 * s, y1 * s), QPointF(x2 * s, y2 * s));
    });
    Changed();
}

void ImageCanvas::FillPolygon(const std::vector<CanvasPoint>& points) {
    if (points.empty()) {
        return;
    }
    const auto [low, high] =
        std::minmax_element(points.begin(), points.end(),
                            [](const CanvasPoint& a, const CanvasPoint& b) { return a.y < b.y; });
    if (!Keeps(high->y)) {
        return;
    }
    const double s = PixelsPerTwip();
    QPolygonF polygon;
    for (const CanvasPoint& p : points) {
        polygon << QPointF(p.x * s, p.y * s);
    }
    PaintOnTiles(low->y * s - 1, high->y * s + 1, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPolygon(polygon);
    });
    Changed();
}

void ImageCanvas::InvertBox(float x, float y, float w, float h) {
    // Whole pixels, the same for the same rectangle, so that a second inversion
    // restores exactly what the first changed.
    const int left = std::clamp(Pixels(x), 0, widthPixels_);
    const int top = std::clamp(Pixels(y), 0, heightPixels_);
    const int right = std::clamp(Pixels(x + w), 0, widthPixels_);
    const int bottom = std::clamp(Pixels(y + h), 0, heightPixels_);
    for (int row = top; row < bottom; ++row) {
        QImage& tile = Tile(static_cast<std::size_t>(row / kTilePixels));
        uchar* line = tile.scanLine(row % kTilePixels);
        for (int col = left; col < right; ++col) {
            line[col] ^= 0xFFu;
        }
    }
    Changed();
}

void ImageCanvas::ClearDrawing() {
    tiles_.clear();
    cut_ = false;
    Changed();
}

void ImageCanvas::SetHeight(float height) {
    height = std::min(height, kMaxCanvasHeight);
    if (height <= height_) {
        return;
    }
    height_ = height;
    heightPixels_ = std::max(heightPixels_, Pixels(height_));
    Changed();
}

QImage ImageCanvas::Image() const {
    QImage whole(widthPixels_, heightPixels_, QImage::Format_Grayscale8);
    SetDpi(whole, dpi_);
    whole.fill(Qt::white);
    QPainter painter(&whole);
    PaintRows(painter, 0, heightPixels_);
    painter.end();
    return whole;
}

void ImageCanvas::PaintRows(QPainter& painter, int top, int bottom) const {
    bottom = std::min(bottom, heightPixels_);
    for (std::size_t t = 0; t < tiles_.size(); ++t) {
        const int tileTop = static_cast<int>(t) * kTilePixels;
        const int rows = std::min(kTilePixels, heightPixels_ - tileTop);
        if (tiles_[t].isNull() || rows <= 0 || tileTop + rows <= top || tileTop >= bottom) {
            continue;
        }
        painter.drawImage(QPoint(0, tileTop), tiles_[t], QRect(0, 0, widthPixels_, rows));
    }
}

}  // namespace tesselo::notation::qt
