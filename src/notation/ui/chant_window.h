#pragma once

#include <QTimer>
#include <functional>

#include "notation/displayed_neumes.h"
#include "notation/ui/canvas_window.h"

namespace tesselo::notation::ui {

// The chant window `report`: a canvas that grows as chants are drawn on it, and on
// which the user marks neumes with the mouse. Its drawing is as wide as the window's
// view at the present zoom: when the window is resized (after a short pause, so that
// a drag redraws once) or zoomed, the canvas is made afresh at the new width and the
// chants shown are drawn again through the `redraw` hook, their lines filling the
// new width. A canvas narrower than kChantWindowMinimumWidth is not made; the view
// then scrolls sideways.
class ChantWindow : public CanvasWindow {
    Q_OBJECT

public:
    // The narrowest drawing (twips): the margins and a few neumes.
    static constexpr float kMinimumWidth = 4000;
    // The pause after the last resize before the chants are drawn again (ms).
    static constexpr int kReflowPause = 150;

    explicit ChantWindow(QWidget* parent = nullptr);

    // Routes the window's mouse presses and releases to the highlighting of the
    // given chant-window state (which must outlive the window).
    void AttachHighlighting(ChantWindowState& state);

    // canRedraw: whether the chants shown can be drawn again now (when not, the drawing
    // stays as it is); redraw: draws them on the canvas made afresh at its new width.
    struct Hooks {
        std::function<bool()> canRedraw;
        std::function<void()> redraw;
    };
    Hooks hooks;

    // The width (twips) of a drawing as wide as the window's view at its zoom.
    float FittingWidth() const;
    // Makes the canvas afresh at the fitting width when it is not that wide (its drawing
    // goes), before a new display; true when it did.
    bool FitCanvas();
    // Draws the chants again at the fitting width now, when the width changed and the
    // hooks can redraw them.
    void Reflow();
    // The same after the pause.
    void ReflowSoon();

    // The staff view is drawn at half the window's zoom: its notes and syllables are
    // larger than the neume view's glyphs, and at the default zoom its syllables are
    // about as tall as a line of the window's text. Called before a display in the
    // view; the drawing is then made afresh by the display.
    static constexpr double kStaffViewScale = 0.5;
    void SetStaffView(bool staff);

    // Two thirds of the screen wide and high: the drawing fits the window.
    QSize sizeHint() const override;
    bool StaffView() const { return staff_; }

signals:
    // A press or release on the drawing, in twips.
    void mousePressed(float xTwips, float yTwips);
    void mouseReleased(float xTwips, float yTwips);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void ZoomApplied() override;
    double ViewScale() const override { return staff_ ? kStaffViewScale : 1; }

private:
    bool staff_ = false;
    QTimer reflowTimer_;
};

}  // namespace tesselo::notation::ui
