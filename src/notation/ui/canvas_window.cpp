#include "notation/ui/canvas_window.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "notation/ui/canvas_zoom.h"

namespace tesselo::notation::ui {

CanvasWindow::CanvasWindow(const QString& name, float widthTwips, float heightTwips,
                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(name + QStringLiteral("Scroll"));
    scroll_->setWidgetResizable(false);
    scroll_->setBackgroundRole(QPalette::Dark);
    strip_ = new CanvasStrip(widthTwips, heightTwips);
    strip_->setObjectName(name + QStringLiteral("Canvas"));
    scroll_->setWidget(strip_);
    scroll_->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(scroll_);
    layout->addWidget(scroll_);

    // The zoom keys act when the window (or the canvas in it) has the focus.
    new ZoomControls(
        *this, *scroll_->viewport(), [this](int steps) { SetZoom(SteppedZoom(Zoom(), steps)); },
        [this] { ResetZoom(); });
    connect(strip_, &CanvasStrip::mousePressed, this, [this](float, float y) {
        if (const ReportLink* link = LinkAt(links_, y)) {
            const ReportLink clicked = *link;  // the handler may draw new links
            emit linkClicked(clicked);
        }
    });
    // Over a link the pointer is a hand, as over a link of a web page.
    connect(strip_, &CanvasStrip::mouseMoved, this, [this](float, float y) {
        if (LinkAt(links_, y) != nullptr) {
            strip_->setCursor(Qt::PointingHandCursor);
        } else {
            strip_->unsetCursor();
        }
    });
}

void CanvasWindow::ScrollTo(float x, float y) {
    const QPointF pixels = strip_->ToPixels(x, y);
    scroll_->horizontalScrollBar()->setValue(static_cast<int>(pixels.x()));
    scroll_->verticalScrollBar()->setValue(static_cast<int>(pixels.y()));
}

void CanvasWindow::SetLinks(std::vector<ReportLink> links) {
    links_ = std::move(links);
    strip_->setMouseTracking(!links_.empty());
    strip_->unsetCursor();
}

double CanvasWindow::Zoom() const { return zoom_; }

void CanvasWindow::ApplyViewScale() { strip_->SetZoom(zoom_ * ViewScale()); }

double CanvasWindow::DefaultZoom() const { return ui::DefaultZoom(font(), kTypicalNeumeHeight); }

void CanvasWindow::SetZoom(double zoom) {
    zoom = std::clamp(zoom, kSmallestZoom, kLargestZoom);
    if (zoom == zoom_) {
        return;
    }
    zoom_ = zoom;
    // The same share of the drawing stays at the top of the view.
    QScrollBar* bar = scroll_->verticalScrollBar();
    const double share =
        strip_->height() > 0 ? static_cast<double>(bar->value()) / strip_->height() : 0;
    ApplyViewScale();
    ZoomApplied();
    bar->setValue(static_cast<int>(std::lround(share * strip_->height())));
    emit zoomChanged(zoom);
}

void CanvasWindow::ZoomIn() { SetZoom(SteppedZoom(Zoom(), 1)); }
void CanvasWindow::ZoomOut() { SetZoom(SteppedZoom(Zoom(), -1)); }
void CanvasWindow::ResetZoom() { SetZoom(DefaultZoom()); }

QSize CanvasWindow::sizeHint() const {
    // As wide as the canvas, up to nine tenths of the screen; as tall as the canvas or
    // two thirds of the screen.
    const int bar = scroll_->verticalScrollBar()->sizeHint().width();
    const int frame = 2 * scroll_->frameWidth();
    int tallest = 600;
    int widest = 1000;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        tallest = std::max(300, screen->availableGeometry().height() * 2 / 3);
        widest = std::max(400, screen->availableGeometry().width() * 9 / 10);
    }
    return {std::min(strip_->width() + bar + frame, widest),
            std::min(strip_->height() + frame, tallest)};
}

QWidget* CanvasWindow::Frame() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        return sub;
    }
    return this;
}

void CanvasWindow::SetCaption(const std::string& caption) {
    const QString title = QString::fromStdString(caption);
    setWindowTitle(title);
    if (QWidget* frame = Frame(); frame != this) {
        frame->setWindowTitle(title);
    }
}

void CanvasWindow::Show() {
    QWidget* frame = Frame();
    if (frame != this) {
        show();
    }
    frame->show();
    frame->raise();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame);
        sub != nullptr && sub->mdiArea() != nullptr) {
        sub->mdiArea()->setActiveSubWindow(sub);
    }
}

void CanvasWindow::Hide() { Frame()->hide(); }

void CanvasWindow::InvertBox(float x, float y, float w, float h) { strip_->InvertBox(x, y, w, h); }

QMdiSubWindow* AddCanvasSubWindow(QMdiArea& area, CanvasWindow* window) {
    QMdiSubWindow* sub =
        area.addSubWindow(window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                      Qt::WindowCloseButtonHint);
    sub->setObjectName(window->objectName() + QStringLiteral("Frame"));
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(window->windowTitle());
    // The canvas's width is the first size; the user may resize and maximise it.
    sub->resize(sub->sizeHint());
    sub->hide();
    return sub;
}

}  // namespace tesselo::notation::ui
