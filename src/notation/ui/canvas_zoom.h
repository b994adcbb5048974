#pragma once

#include <QFont>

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

}  // namespace tesselo::notation::ui
