#pragma once

#include <QWidget>
#include <memory>

#include "notation/qt/image_canvas.h"
#include "notation/window_port.h"

namespace tesselo::notation::ui {

// A picture box that keeps its drawing: it owns a window canvas of the given
// size in twips and shows its image, at the screen's resolution times its zoom
// (1 at first: a twip is 1/1440 of the screen's logical inch). Mouse presses
// and releases are reported in twips, the units of the drawing. Used alone for
// the strips `Picture1` (pattern editor) and `Picture2` (settings panel), and
// inside the scrolled windows `report` and `report1`. It is its own window port:
// the caption is the widget's title, Show and Hide show and hide the widget.
class CanvasStrip : public QWidget, public WindowPort {
    Q_OBJECT

public:
    CanvasStrip(float widthTwips, float heightTwips, QWidget* parent = nullptr);
    ~CanvasStrip() override;

    qt::ImageCanvas& Canvas() { return *canvas_; }
    const qt::ImageCanvas& Canvas() const { return *canvas_; }

    notation::Canvas& Drawing() override { return *canvas_; }
    void SetCaption(const std::string& caption) override;
    void Show() override;
    void Hide() override;
    void InvertBox(float x, float y, float w, float h) override;

    // A widget position (logical pixels) in twips.
    QPointF ToTwips(const QPointF& position) const;
    // A position in twips in widget (logical) pixels.
    QPointF ToPixels(float xTwips, float yTwips) const;

    // Shows the drawing larger or smaller: the widget's size follows.
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }
    // Logical pixels of the widget per twip at the present zoom.
    double PixelsPerTwip() const;

signals:
    void mousePressed(float xTwips, float yTwips);
    void mouseReleased(float xTwips, float yTwips);
    // Moves over the drawing, while mouse tracking is on.
    void mouseMoved(float xTwips, float yTwips);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void FollowImage();

    double pixelRatio_;
    double zoom_ = 1;
    std::unique_ptr<qt::ImageCanvas> canvas_;
};

}  // namespace tesselo::notation::ui
