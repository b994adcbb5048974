#include "notation/ui/canvas_zoom.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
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

}  // namespace tesselo::notation::ui
