#include "notation/ui/canvas_zoom.h"

#include <QAction>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace tesselo::notation::ui {

double SteppedZoom(double zoom, int steps) {
    // Between two steps, the first step up (or down) is the next one on that side.
    const auto* first = std::begin(kZoomSteps);
    const auto* end = std::end(kZoomSteps);
    constexpr double kSame = 1e-6;
    const auto* at = std::lower_bound(first, end, zoom - kSame);
    auto index = static_cast<long>(at - first);
    if (steps > 0) {
        if (at != end && std::abs(*at - zoom) <= kSame) {
            index += steps;
        } else {
            index += steps - 1;
        }
    } else {
        index += steps;
    }
    const long last = static_cast<long>(std::size(kZoomSteps)) - 1;
    return kZoomSteps[std::clamp(index, 0L, last)];
}

double DefaultZoom(const QFont& windowFont, float height) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi =
        screen != nullptr && screen->logicalDotsPerInch() > 0 ? screen->logicalDotsPerInch() : 96.0;
    const double textLine = QFontMetricsF(windowFont).height();  // logical pixels
    const double shown = height * dpi / 1440.0;
    const double zoom = std::round(textLine / shown * 4) / 4;
    return std::clamp(zoom, 1.0, 4.0);
}

ZoomControls::ZoomControls(QWidget& window, QWidget& wheelArea, std::function<void(int)> step,
                           std::function<void()> reset)
    : QObject(&window), wheelArea_(wheelArea), step_(std::move(step)) {
    const auto addKeys = [&window](const QList<QKeySequence>& keys, std::function<void()> act) {
        auto* action = new QAction(&window);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, &window, std::move(act));
        window.addAction(action);
    };
    // (Ctrl+= is the same key as Ctrl+plus without the shift on many keyboards. The same
    // sequence twice would make the keys ambiguous, and do nothing.)
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
            [this] { step_(1); });
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { step_(-1); });
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_0)}, std::move(reset));
    wheelArea.installEventFilter(this);
}

bool ZoomControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &wheelArea_ && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            angle_ += wheel->angleDelta().y();
            while (angle_ >= 120) {
                angle_ -= 120;
                step_(1);
            }
            while (angle_ <= -120) {
                angle_ += 120;
                step_(-1);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tesselo::notation::ui
