#include "notation/qt/svg_canvas.h"

#include <QFile>
#include <QImage>
#include <QPolygonF>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "common/safe_save.h"
#include "notation/page_flow.h"

namespace tesselo::notation::qt {

SvgCanvas::SvgCanvas(float width, CanvasFont defaultFont)
    : Canvas(std::move(defaultFont)), width_(width), height_(kMaxCanvasHeight) {
    painter_.begin(&picture_);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    fonts_.SetDevice(&picture_, PixelsPerTwip());
}

SvgCanvas::~SvgCanvas() {
    if (painter_.isActive()) {
        painter_.end();
    }
}

double SvgCanvas::PixelsPerTwip() const { return picture_.logicalDpiX() / 1440.0; }

void SvgCanvas::DrawText(float x, float y, const std::string& text) {
    if (painter_.isActive()) {
        fonts_.DrawText(painter_, Font, FontTransparent, x, y, text);
    }
}

void SvgCanvas::DrawBox(float x, float y, float w, float h) {
    const double s = PixelsPerTwip();
    painter_.setPen(QPen(Qt::black, 15 * s));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRectF(x * s, y * s, w * s, h * s));
}

void SvgCanvas::DrawPicture(float x, float y, float w, float h, const std::string& encoded) {
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(encoded.data()),
                                            static_cast<int>(encoded.size()));
    if (picture.isNull()) {
        DrawBox(x, y, w, h);
        return;
    }
    const double s = PixelsPerTwip();
    painter_.drawImage(QRectF(x * s, y * s, w * s, h * s), picture);
}

void SvgCanvas::DrawLine(float x1, float y1, float x2, float y2, float thickness) {
    const double s = PixelsPerTwip();
    painter_.setPen(QPen(Qt::black, thickness * s, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(QPointF(x1 * s, y1 * s), QPointF(x2 * s, y2 * s));
}

void SvgCanvas::FillPolygon(const std::vector<CanvasPoint>& points) {
    const double s = PixelsPerTwip();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(Qt::black);
    QPolygonF polygon;
    for (const CanvasPoint& p : points) {
        polygon << QPointF(p.x * s, p.y * s);
    }
    painter_.drawPolygon(polygon);
}

void SvgCanvas::ClearDrawing() {
    painter_.end();
    picture_ = QPicture();
    painter_.begin(&picture_);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
}

void SvgCanvas::SetHeight(float height) { height_ = std::max(height_, height); }

bool SvgCanvas::Save(const std::string& path, float height, const std::string& title) {
    if (painter_.isActive()) {
        painter_.end();
    }
    const double s = PixelsPerTwip();
    const QSize size(static_cast<int>(std::ceil(width_ * s)),
                     static_cast<int>(std::ceil(height * s)));
    // Through SafeSave, so that a failed write leaves an earlier file whole.
    SafeSave file(path);
    if (!file.Open()) {
        return false;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&file.Device());
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(picture_.logicalDpiX());
    svg.setTitle(QString::fromStdString(title));
    svg.setDescription(QStringLiteral("Drawn by Tesselo"));
    QPainter out;
    if (!out.begin(&svg)) {
        file.Discard();
        return false;
    }
    out.drawPicture(0, 0, picture_);
    out.end();
    return file.Commit();
}

float SvgCanvas::MeasureWidth(const CanvasFont& font, const std::string& text) const {
    return fonts_.TextWidth(font, text);
}
float SvgCanvas::MeasureLineHeight(const CanvasFont& font) const { return fonts_.LineHeight(font); }
float SvgCanvas::MeasureAverageCharWidth(const CanvasFont& font) const {
    return fonts_.AverageCharWidth(font);
}

}  // namespace tesselo::notation::qt
