#pragma once

#include <QFont>
#include <QObject>
#include <functional>

namespace tesselo::notation::ui {

// The zooms a canvas window steps through with Ctrl+plus and Ctrl+minus.
inline constexpr double kZoomSteps[] = {0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25,
                                        2.5, 2.75, 3, 3.5,  4,   5,    6};
inline constexpr double kSmallestZoom = kZoomSteps[0];
inline constexpr double kLargestZoom = kZoomSteps[std::size(kZoomSteps) - 1];

// The height (twips) of a typical neume of the neume font at zoom 1: a two-note
// neume is about 7 pixels at 96 dpi.
inline constexpr float kTypicalNeumeHeight = 105;

// The next zoom step above (steps > 0) or below (steps < 0) the zoom, as far as the
// steps go.
double SteppedZoom(double zoom, int steps);

// The zoom at which something of the given height (twips at zoom 1) is as tall as a
// line of text in the font (the font of the window's own texts), to the nearest
// quarter, from 1 to 4.
double DefaultZoom(const QFont& windowFont, float height);

// The zoom controls of a window: Ctrl+plus (or Ctrl+=) and Ctrl+minus call step with
// +1 and -1, Ctrl+0 calls reset, while the focus is in the window; Ctrl+wheel over the
// drawing's area calls step once a notch (however finely a touchpad reports it). It
// lives as long as the window.
class ZoomControls : public QObject {
public:
    ZoomControls(QWidget& window, QWidget& wheelArea, std::function<void(int)> step,
                 std::function<void()> reset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& wheelArea_;
    std::function<void(int)> step_;
    int angle_ = 0;  // Ctrl+wheel turned since the last step (eighths of a degree)
};

}  // namespace tesselo::notation::ui
