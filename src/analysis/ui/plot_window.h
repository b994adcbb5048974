#pragma once

#include <QImage>
#include <QWidget>
#include <string>

#include "analysis/plot_window_port.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QScrollArea;

namespace tesselo::analysis::ui {

// A child window that shows a plot drawn by R: the picture fitted to the window
// (it follows the window's size) until it is zoomed, with Print, Zoom in, Zoom out and
// Fit in its tool bar (Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl+wheel as on the canvases).
// Print asks the main window to print the picture, which connects `printRequested`.
class PlotWindow : public QWidget, public PlotWindowPort {
    Q_OBJECT
public:
    PlotWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);

    // Shows the picture under the caption, fitted, and brings the window to the front.
    void ShowPlot(const std::string& caption, const std::string& png) override;

    const QImage& Picture() const { return picture_; }
    const std::string& PictureBytes() const { return bytes_; }
    // The picture's scale on screen: 0 while it is fitted to the window.
    double Zoom() const { return zoom_; }
    void ZoomIn();
    void ZoomOut();
    void Fit();
    void SetPrintEnabled(bool enabled);

signals:
    void printRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The scale at which the picture fits the visible area.
    double FitScale() const;
    void Rescale();

    QAction* print_ = nullptr;
    QScrollArea* scroll_;
    QLabel* view_;
    QImage picture_;
    std::string bytes_;
    double zoom_ = 0;
};

// Puts a plot window into the main window's area as a resizable, maximisable child;
// closing it only hides it. It starts hidden.
QMdiSubWindow* AddPlotSubWindow(QMdiArea& area, PlotWindow* window);

}  // namespace tesselo::analysis::ui
