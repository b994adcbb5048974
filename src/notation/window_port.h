#pragma once

#include <string>
#include <vector>

#include "notation/canvas.h"
#include "notation/report_links.h"

namespace tesselo::notation {

// A window of the program that shows a canvas: what is done to the window itself
// rather than drawn on it. The commands that show something take the window's port
// and draw on its canvas; the drawing code is given only a canvas, and the printer
// has no window at all.
class WindowPort {
public:
    virtual ~WindowPort() = default;

    // The canvas the window shows.
    virtual Canvas& Drawing() = 0;

    // The window title.
    virtual void SetCaption(const std::string& caption) = 0;
    // Shows the window and brings it to the front.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Inverts the pixels of the rectangle (twips) of what the window shows;
    // inverting it again restores them.
    virtual void InvertBox(float x, float y, float w, float h) = 0;

    // Scrolls the view so that the point (twips) stands as near its top-left corner as
    // the drawing allows; (0, 0) shows the top. A window without scrolling ignores it.
    virtual void ScrollTo(float x, float y) {
        (void)x;
        (void)y;
    }
    // The bands of what the window shows that open a chant when clicked; a new drawing
    // replaces them (none until it sets its own). A window without links ignores them.
    virtual void SetLinks(std::vector<ReportLink> links) { (void)links; }
};

}  // namespace tesselo::notation
