#include "notation/ui/canvas_strip.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace tesselo::notation::ui {
namespace {

double LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr && screen->logicalDotsPerInch() > 0 ? screen->logicalDotsPerInch()
                                                                 : 96.0;
}

double PixelRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

CanvasStrip::CanvasStrip(float widthTwips, float heightTwips, QWidget* parent)
    : QWidget(parent), pixelRatio_(PixelRatio()) {
    // The image has the screen's own pixels, so that text is drawn sharp on a
    // high-density screen too.
    canvas_ =
        std::make_unique<qt::ImageCanvas>(widthTwips, heightTwips, LogicalDpi() * pixelRatio_);
    canvas_->hooks.changed = [this] { FollowImage(); };
    setAttribute(Qt::WA_OpaquePaintEvent);
    FollowImage();
}

CanvasStrip::~CanvasStrip() { canvas_->hooks.changed = nullptr; }

void CanvasStrip::FollowImage() {
    const QSize logical(static_cast<int>(std::lround(canvas_->PixelWidth() / pixelRatio_)),
                        static_cast<int>(std::lround(canvas_->PixelHeight() / pixelRatio_)));
    if (size() != logical || minimumSize() != logical) {
        setFixedSize(logical);
    }
    update();
}

void CanvasStrip::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void CanvasStrip::Show() {
    show();
    raise();
}

void CanvasStrip::Hide() { hide(); }

void CanvasStrip::InvertBox(float x, float y, float w, float h) { canvas_->InvertBox(x, y, w, h); }

void CanvasStrip::SetZoom(double zoom) {
    if (zoom <= 0 || zoom == zoom_) {
        return;
    }
    zoom_ = zoom;
    canvas_->SetDpi(LogicalDpi() * pixelRatio_ * zoom_);
    FollowImage();
}

double CanvasStrip::PixelsPerTwip() const { return canvas_->PixelsPerTwip() / pixelRatio_; }

QPointF CanvasStrip::ToPixels(float xTwips, float yTwips) const {
    return {xTwips * PixelsPerTwip(), yTwips * PixelsPerTwip()};
}

QPointF CanvasStrip::ToTwips(const QPointF& position) const {
    return {canvas_->ToTwips(position.x() * pixelRatio_),
            canvas_->ToTwips(position.y() * pixelRatio_)};
}

void CanvasStrip::paintEvent(QPaintEvent* event) {
    // Only the part uncovered is painted: white, then the tiles of the drawing over it.
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, Qt::white);
    painter.scale(1 / pixelRatio_, 1 / pixelRatio_);
    canvas_->PaintRows(painter, static_cast<int>(std::floor(exposed.top() * pixelRatio_)),
                       static_cast<int>(std::ceil((exposed.bottom() + 1) * pixelRatio_)));
}

void CanvasStrip::mousePressEvent(QMouseEvent* event) {
    const QPointF twips = ToTwips(event->position());
    emit mousePressed(static_cast<float>(twips.x()), static_cast<float>(twips.y()));
}

void CanvasStrip::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF twips = ToTwips(event->position());
    emit mouseReleased(static_cast<float>(twips.x()), static_cast<float>(twips.y()));
}

void CanvasStrip::mouseMoveEvent(QMouseEvent* event) {
    const QPointF twips = ToTwips(event->position());
    emit mouseMoved(static_cast<float>(twips.x()), static_cast<float>(twips.y()));
}

}  // namespace tesselo::notation::ui
