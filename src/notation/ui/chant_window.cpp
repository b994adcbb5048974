#include "notation/ui/chant_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "notation/canvas_sizes.h"
#include "notation/highlighting.h"

namespace tesselo::notation::ui {

ChantWindow::ChantWindow(QWidget* parent)
    : CanvasWindow(QStringLiteral("report"), kChantWindowWidth, kChantWindowHeight, parent) {
    connect(&Strip(), &CanvasStrip::mousePressed, this, &ChantWindow::mousePressed);
    connect(&Strip(), &CanvasStrip::mouseReleased, this, &ChantWindow::mouseReleased);
    // The drawing is taller than the view from the start: a bar that came and went with
    // the drawing's height would change the width it is drawn for.
    ScrollArea().setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reflowTimer_.setSingleShot(true);
    reflowTimer_.setInterval(kReflowPause);
    connect(&reflowTimer_, &QTimer::timeout, this, &ChantWindow::Reflow);
}

void ChantWindow::AttachHighlighting(ChantWindowState& state) {
    connect(this, &ChantWindow::mousePressed, this,
            [this, &state](float x, float y) { ChantWindowMouseDown(state, *this, x, y); });
    connect(this, &ChantWindow::mouseReleased, this,
            [this, &state](float x, float y) { ChantWindowMouseUp(state, *this, x, y); });
}

float ChantWindow::FittingWidth() const {
    const int view = ScrollArea().viewport()->width();
    const auto width = static_cast<float>(std::floor(view / Strip().PixelsPerTwip()));
    return std::max(kMinimumWidth, width);
}

bool ChantWindow::FitCanvas() {
    // A hidden window has no view to fit; it is fitted when it is shown and resized.
    const float width = FittingWidth();
    if (!isVisible() || width == Canvas().Width()) {
        return false;
    }
    Canvas().Restart(width);
    return true;
}

void ChantWindow::Reflow() {
    reflowTimer_.stop();
    if (!isVisible() || FittingWidth() == Canvas().Width() || !hooks.canRedraw || !hooks.redraw ||
        !hooks.canRedraw()) {
        return;
    }
    // The same share of the drawing stays at the top of the view.
    QScrollBar* bar = ScrollArea().verticalScrollBar();
    const double share =
        Strip().height() > 0 ? static_cast<double>(bar->value()) / Strip().height() : 0;
    FitCanvas();
    hooks.redraw();
    bar->setValue(static_cast<int>(std::lround(share * Strip().height())));
}

QSize ChantWindow::sizeHint() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return CanvasWindow::sizeHint();
    }
    const QSize room = screen->availableGeometry().size();
    return {std::max(400, room.width() * 2 / 3), std::max(300, room.height() * 2 / 3)};
}

void ChantWindow::SetStaffView(bool staff) {
    if (staff != staff_) {
        staff_ = staff;
        ApplyViewScale();
    }
}

void ChantWindow::ReflowSoon() { reflowTimer_.start(); }

void ChantWindow::resizeEvent(QResizeEvent* event) {
    CanvasWindow::resizeEvent(event);
    ReflowSoon();
}

void ChantWindow::ZoomApplied() { Reflow(); }

}  // namespace tesselo::notation::ui
