#pragma once

#include <QWidget>

#include "notation/qt/image_canvas.h"
#include "notation/ui/canvas_strip.h"
#include "notation/window_port.h"

class QMdiArea;
class QMdiSubWindow;
class QScrollArea;

namespace tesselo::notation::ui {

// A child window of the main window that shows a window canvas in a scroll area,
// so that the whole canvas can be brought into view however tall it grows. As the
// window's port, its caption, Show and Hide act on the window (on its QMdiSubWindow
// when it has one: Show makes it visible, raises and activates it).
//
// The drawing can be shown larger or smaller: Ctrl+plus (or Ctrl+=), Ctrl+minus and
// Ctrl+wheel step through the zooms of canvas_zoom.h, Ctrl+0 goes back to the default
// zoom (for the chant window, one at which a neume is about as tall as a line of the
// window's text). Every
// change is signalled, so that the main window can remember it.
class CanvasWindow : public QWidget, public WindowPort {
    Q_OBJECT

public:
    CanvasWindow(const QString& name, float widthTwips, float heightTwips,
                 QWidget* parent = nullptr);

    qt::ImageCanvas& Canvas() { return strip_->Canvas(); }
    const qt::ImageCanvas& Canvas() const { return strip_->Canvas(); }
    CanvasStrip& Strip() { return *strip_; }
    const CanvasStrip& Strip() const { return *strip_; }
    QScrollArea& ScrollArea() { return *scroll_; }
    const QScrollArea& ScrollArea() const { return *scroll_; }

    notation::Canvas& Drawing() override { return strip_->Canvas(); }
    void SetCaption(const std::string& caption) override;
    // The window shown (or hidden), whether it stands alone or in a sub-window.
    void Show() override;
    void Hide() override;
    void InvertBox(float x, float y, float w, float h) override;
    void ScrollTo(float x, float y) override;
    // A press inside a link's band emits linkClicked; the pointer over a band is a hand.
    void SetLinks(std::vector<ReportLink> links) override;
    const std::vector<ReportLink>& Links() const { return links_; }

    QSize sizeHint() const override;

    double Zoom() const;
    // Shows the drawing at the zoom (kept within the steps), keeping the place in view.
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    // Back to DefaultZoom.
    void ResetZoom();
    // The zoom at which a neume is about as tall as a line of the window's text.
    virtual double DefaultZoom() const;

signals:
    void linkClicked(const tesselo::notation::ReportLink& link);
    void zoomChanged(double zoom);

protected:
    // Called after the zoom changed, the drawing already shown at the new zoom.
    virtual void ZoomApplied() {}
    // How much larger than the window's zoom the drawing is shown (a window whose
    // drawings differ in size shows each at the zoom that fits it).
    virtual double ViewScale() const { return 1; }
    // Shows the drawing at the zoom times ViewScale, after ViewScale changed.
    void ApplyViewScale();

private:
    QWidget* Frame();

    CanvasStrip* strip_;
    QScrollArea* scroll_;
    std::vector<ReportLink> links_;
    double zoom_ = 1;
};

// Puts a canvas window into the main window's area as a child with a fixed
// border and no minimise or maximise button. Closing it only hides it: the
// window lives as long as the area. It starts hidden; the window's Show shows it.
QMdiSubWindow* AddCanvasSubWindow(QMdiArea& area, CanvasWindow* window);

}  // namespace tesselo::notation::ui
