#include "notation/qt/printer_canvas.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPolygonF>

#include "notation/canvas_sizes.h"

namespace tesselo::notation::qt {

PrinterCanvas::PrinterCanvas(QPagedPaintDevice& device, CanvasFont defaultFont)
    : Canvas(std::move(defaultFont)), device_(device) {
    fonts_.SetDevice(&device_, PixelsPerTwip());
}

PrinterCanvas::~PrinterCanvas() {
    if (painter_.isActive()) {
        painter_.end();
    }
}

double PrinterCanvas::PixelsPerTwip() const { return device_.logicalDpiX() / 1440.0; }

float PrinterCanvas::Width() const { return static_cast<float>(device_.width() / PixelsPerTwip()); }
float PrinterCanvas::Height() const {
    return static_cast<float>(device_.height() / PixelsPerTwip());
}

bool PrinterCanvas::BeginJob() {
    if (painter_.isActive()) {
        return true;
    }
    if (refused_) {
        return false;  // the device refused this job; the next EndDoc lets a new one try
    }
    ok_ = painter_.begin(&device_);
    refused_ = !ok_;
    if (ok_) {
        painter_.setRenderHint(QPainter::TextAntialiasing);
        pages_ = 1;
    }
    return ok_;
}

void PrinterCanvas::DrawText(float x, float y, const std::string& text) {
    if (BeginJob()) {
        fonts_.DrawText(painter_, Font, FontTransparent, x, y, text);
    }
}

void PrinterCanvas::DrawBox(float x, float y, float w, float h) {
    if (!BeginJob()) {
        return;
    }
    const double s = PixelsPerTwip();
    painter_.setPen(QPen(Qt::black, 15 * s));  // a hairline of 15 twips, one screen pixel
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRectF(x * s, y * s, w * s, h * s));
}

void PrinterCanvas::DrawPicture(float x, float y, float w, float h, const std::string& encoded) {
    if (!BeginJob()) {
        return;
    }
    const double s = PixelsPerTwip();
    const QRectF target(x * s, y * s, w * s, h * s);
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(encoded.data()),
                                            static_cast<int>(encoded.size()));
    if (picture.isNull()) {
        DrawBox(x, y, w, h);
        return;
    }
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.drawImage(target, picture);
}

void PrinterCanvas::DrawLine(float x1, float y1, float x2, float y2, float thickness) {
    if (!BeginJob()) {
        return;
    }
    const double s = PixelsPerTwip();
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setPen(QPen(Qt::black, thickness * s, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(QPointF(x1 * s, y1 * s), QPointF(x2 * s, y2 * s));
}

void PrinterCanvas::FillPolygon(const std::vector<CanvasPoint>& points) {
    if (!BeginJob()) {
        return;
    }
    const double s = PixelsPerTwip();
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(Qt::black);
    QPolygonF polygon;
    for (const CanvasPoint& p : points) {
        polygon << QPointF(p.x * s, p.y * s);
    }
    painter_.drawPolygon(polygon);
}

void PrinterCanvas::EjectPage() {
    if (!BeginJob()) {
        return;
    }
    device_.newPage();
    ++pages_;
}

void PrinterCanvas::EndJob() {
    refused_ = false;
    if (painter_.isActive()) {
        if (!painter_.end()) {
            ok_ = false;  // the device could not finish the document
        }
        ++endedJobs_;
    }
}

float PrinterCanvas::MeasureWidth(const CanvasFont& font, const std::string& text) const {
    return fonts_.TextWidth(font, text);
}
float PrinterCanvas::MeasureLineHeight(const CanvasFont& font) const {
    return fonts_.LineHeight(font);
}
float PrinterCanvas::MeasureAverageCharWidth(const CanvasFont& font) const {
    return fonts_.AverageCharWidth(font);
}

}  // namespace tesselo::notation::qt
