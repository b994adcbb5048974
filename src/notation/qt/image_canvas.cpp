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

void SetImageDpi(QImage& image, double dpi) {
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

}  // namespace

ImageCanvas::ImageCanvas(float width, float height, double dpi, CanvasFont defaultFont)
    : Canvas(std::move(defaultFont)),
      width_(width),
      firstHeight_(std::min(height, kMaxCanvasHeight)),
      height_(firstHeight_),
      dpi_(dpi > 0 ? dpi : 96),
      widthPixels_(std::max(1, Pixels(width_))),
      heightPixels_(std::max(1, Pixels(height_))),
      metricsDevice_(1, 1, QImage::Format_Grayscale8) {
    SetImageDpi(metricsDevice_, dpi_);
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

void ImageCanvas::SetDpi(double dpi) {
    if (dpi <= 0 || dpi == dpi_) {
        return;
    }
    dpi_ = dpi;
    widthPixels_ = std::max(1, Pixels(width_));
    heightPixels_ = std::max(1, Pixels(height_));
    SetImageDpi(metricsDevice_, dpi_);
    fonts_.SetDevice(&metricsDevice_, PixelsPerTwip());
    ForgetTiles();
    Changed();
}

void ImageCanvas::Restart(float width) {
    width_ = width;
    height_ = firstHeight_;
    widthPixels_ = std::max(1, Pixels(width_));
    heightPixels_ = std::max(1, Pixels(height_));
    ClearDrawing();
}

void ImageCanvas::ForgetTiles() {
    tiles_.clear();
    tileUse_.clear();
}

QImage& ImageCanvas::Tile(std::size_t index) const {
    if (auto kept = tiles_.find(index); kept != tiles_.end()) {
        tileUse_.remove(index);
        tileUse_.push_back(index);
        return kept->second;
    }
    const std::size_t bytes = static_cast<std::size_t>(widthPixels_) * kTilePixels;
    const std::size_t most =
        std::max<std::size_t>(4, kKeptTileBytes / std::max<std::size_t>(1, bytes));
    while (tiles_.size() >= most && !tileUse_.empty()) {
        tiles_.erase(tileUse_.front());
        tileUse_.pop_front();
    }
    QImage& tile = tiles_[index];
    tile = QImage(widthPixels_, kTilePixels, QImage::Format_Grayscale8);
    SetImageDpi(tile, dpi_);
    tile.fill(Qt::white);
    tileUse_.push_back(index);

    // The steps of the bands the tile's rows lie in, each once, in drawing order.
    const double s = PixelsPerTwip();
    const double top = static_cast<double>(index) * kTilePixels / s;
    const double bottom = static_cast<double>(index + 1) * kTilePixels / s;
    std::vector<std::uint32_t> found;
    const auto firstBand = static_cast<std::size_t>(std::max(0.0, top) / kBandTwips);
    for (std::size_t b = firstBand;
         b < bands_.size() && static_cast<double>(b) * kBandTwips <= bottom; ++b) {
        found.insert(found.end(), bands_[b].begin(), bands_[b].end());
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const std::uint32_t k : found) {
        const Step& step = steps_[k];
        if (step.bottom >= top && step.top <= bottom) {
            Draw(step, tile, index);
        }
    }
    return tile;
}

void ImageCanvas::Draw(const Step& step, QImage& tile, std::size_t index) const {
    const double s = PixelsPerTwip();
    const double tileTop = static_cast<double>(index) * kTilePixels;
    if (step.kind == Step::Kind::Invert) {
        // Whole pixels, the same for the same rectangle, so that a second inversion
        // restores exactly what the first changed.
        const int left = std::clamp(Pixels(step.x), 0, widthPixels_);
        const int right = std::clamp(Pixels(step.x + step.w), 0, widthPixels_);
        const int top = std::max(Pixels(step.y), static_cast<int>(tileTop));
        const int bottom =
            std::min(Pixels(step.y + step.h), static_cast<int>(tileTop) + kTilePixels);
        for (int row = top; row < bottom; ++row) {
            uchar* line = tile.scanLine(row - static_cast<int>(tileTop));
            for (int col = left; col < right; ++col) {
                line[col] ^= 0xFFu;
            }
        }
        return;
    }
    QPainter painter(&tile);
    painter.translate(0, -tileTop);
    switch (step.kind) {
        case Step::Kind::Text:
            painter.setRenderHint(QPainter::TextAntialiasing);
            fonts_.DrawText(painter, step.font, step.transparent, step.x, step.y, step.text);
            break;
        case Step::Kind::CutNotice:
            painter.fillRect(QRectF(0, step.y * s, widthPixels_, kCutNoticeRoom * s), Qt::white);
            painter.setRenderHint(QPainter::TextAntialiasing);
            fonts_.DrawText(painter, kDefaultCanvasFont, true, 100, step.y + 100, kCutNotice);
            break;
        case Step::Kind::Box:
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(step.x * s, step.y * s, step.w * s, step.h * s));
            break;
        case Step::Kind::Line: {
            const double pen = std::max(1.0, static_cast<double>(step.thickness) * s);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(step.x * s, step.y * s), QPointF(step.w * s, step.h * s));
            break;
        }
        case Step::Kind::Polygon: {
            QPolygonF polygon;
            for (const CanvasPoint& p : step.points) {
                polygon << QPointF(p.x * s, p.y * s);
            }
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPolygon(polygon);
            break;
        }
        case Step::Kind::Picture:
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(step.x * s, step.y * s, step.w * s, step.h * s), step.picture);
            break;
        case Step::Kind::Invert:
            break;
    }
}

void ImageCanvas::Add(Step step) {
    const auto index = static_cast<std::uint32_t>(steps_.size());
    const auto first = static_cast<std::size_t>(std::max(0.0f, step.top) / kBandTwips);
    const auto last = static_cast<std::size_t>(std::max(0.0f, step.bottom) / kBandTwips);
    if (bands_.size() <= last) {
        bands_.resize(last + 1);
    }
    for (std::size_t b = first; b <= last; ++b) {
        bands_[b].push_back(index);
    }
    steps_.push_back(std::move(step));
    // The tiles already made take the step at once; the others make it when shown.
    const Step& added = steps_.back();
    const double s = PixelsPerTwip();
    for (auto& [t, tile] : tiles_) {
        const double tileTop = static_cast<double>(t) * kTilePixels;
        if (added.bottom * s >= tileTop && added.top * s <= tileTop + kTilePixels) {
            Draw(added, tile, t);
        }
    }
    Changed();
}

ImageCanvas::Step ImageCanvas::Step::OverBox(Kind kind, float x, float y, float w, float h) {
    Step step;
    step.kind = kind;
    step.x = x;
    step.y = y;
    step.w = w;
    step.h = h;
    step.top = y - 150;
    step.bottom = y + h + 150;
    return step;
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
    Step step;
    step.kind = Step::Kind::CutNotice;
    step.y = kMaxCanvasHeight - kCutNoticeRoom;
    step.top = step.y;
    step.bottom = kMaxCanvasHeight;
    Add(std::move(step));
}

void ImageCanvas::DrawText(float x, float y, const std::string& text) {
    if (!Keeps(y)) {
        return;
    }
    // A line's glyphs stay within a line height above and two below its top.
    const float line = fonts_.LineHeight(Font);
    Step step;
    step.kind = Step::Kind::Text;
    step.x = x;
    step.y = y;
    step.top = y - line;
    step.bottom = y + 2 * line;
    step.font = Font;
    step.transparent = FontTransparent;
    step.text = text;
    Add(std::move(step));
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
    Step step = Step::OverBox(Step::Kind::Picture, x, y, w, h);
    step.picture = picture;
    Add(std::move(step));
}

void ImageCanvas::DrawBox(float x, float y, float w, float h) {
    if (!Keeps(y)) {
        return;
    }
    Add(Step::OverBox(Step::Kind::Box, x, y, w, h));
}

void ImageCanvas::DrawLine(float x1, float y1, float x2, float y2, float thickness) {
    if (!Keeps(std::max(y1, y2))) {
        return;
    }
    Step step;
    step.kind = Step::Kind::Line;
    step.x = x1;
    step.y = y1;
    step.w = x2;
    step.h = y2;
    step.thickness = thickness;
    // A pen is at least one pixel wide, at any resolution down to a tenth of 96 dpi.
    const float reach = std::max(thickness, 150.0f);
    step.top = std::min(y1, y2) - reach;
    step.bottom = std::max(y1, y2) + reach;
    Add(std::move(step));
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
    Step step;
    step.kind = Step::Kind::Polygon;
    step.top = low->y - 150;
    step.bottom = high->y + 150;
    step.points = points;
    Add(std::move(step));
}

void ImageCanvas::InvertBox(float x, float y, float w, float h) {
    Add(Step::OverBox(Step::Kind::Invert, x, y, w, h));
}

void ImageCanvas::ClearDrawing() {
    steps_.clear();
    steps_.shrink_to_fit();
    bands_.clear();
    ForgetTiles();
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
    SetImageDpi(whole, dpi_);
    whole.fill(Qt::white);
    QPainter painter(&whole);
    PaintRows(painter, 0, heightPixels_);
    painter.end();
    return whole;
}

void ImageCanvas::PaintRows(QPainter& painter, int top, int bottom) const {
    bottom = std::min(bottom, heightPixels_);
    if (top >= bottom) {
        return;
    }
    const auto first = static_cast<std::size_t>(std::max(0, top) / kTilePixels);
    const auto last = static_cast<std::size_t>((bottom - 1) / kTilePixels);
    for (std::size_t t = first; t <= last; ++t) {
        const int tileTop = static_cast<int>(t) * kTilePixels;
        const int rows = std::min(kTilePixels, heightPixels_ - tileTop);
        if (rows <= 0) {
            continue;
        }
        // Only a tile with something drawn on it is made.
        const double s = PixelsPerTwip();
        const auto band = static_cast<std::size_t>(tileTop / s / kBandTwips);
        const auto lastBand = static_cast<std::size_t>((tileTop + kTilePixels) / s / kBandTwips);
        bool drawn = false;
        for (std::size_t b = band; b <= lastBand && b < bands_.size() && !drawn; ++b) {
            drawn = !bands_[b].empty();
        }
        if (!drawn) {
            continue;
        }
        painter.drawImage(QPoint(0, tileTop), Tile(t), QRect(0, 0, widthPixels_, rows));
    }
}

}  // namespace tesselo::notation::qt
