/*
 * Shows one picture at a time in a scroll area, at a scale held in zoom_: 0 means fitted, so the
 * scale is worked out from the visible area, and a value above 0 is the user's own. ShowPlot
 * decodes the bytes and goes back to fitting, the zoom methods start from the scale in effect, and
 * each of them ends in Rescale. Rescale draws from the full picture each time, so zooming out and
 * in again loses no detail.
 */
#include "analysis/ui/plot_window.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "notation/ui/canvas_zoom.h"

namespace tesselo::analysis::ui {
namespace {

// A picture fitted at 0.4 goes to 0.5 with one step in and to 0.32 with one step out.
constexpr double kZoomStep = 1.25;
constexpr double kLeastZoom = 0.05;
constexpr double kMostZoom = 8;

}  // namespace

PlotWindow::PlotWindow(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    setWindowTitle(caption);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* tools = new QToolBar(this);
    tools->setObjectName(name + "Tools");
    auto add = [&](const char* objectName, const QString& text, auto slot) {
        QAction* action = tools->addAction(text);
        action->setObjectName(objectName);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    print_ = add("PlotPrint", "Print", [this] { emit printRequested(); });
    add("PlotZoomIn", "Zoom in", [this] { ZoomIn(); });
    add("PlotZoomOut", "Zoom out", [this] { ZoomOut(); });
    add("PlotFit", "Fit", [this] { Fit(); });
    column->addWidget(tools);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new QLabel(scroll_);
    view_->setObjectName(name + "Picture");
    view_->setAlignment(Qt::AlignCenter);
    scroll_->setWidget(view_);
    // The zoom keys and Ctrl+wheel of the canvas windows.
    new notation::ui::ZoomControls(
        *this, *scroll_->viewport(), [this](int steps) { steps > 0 ? ZoomIn() : ZoomOut(); },
        [this] { Fit(); });
    column->addWidget(scroll_, 1);
    resize(900, 700);
}

void PlotWindow::ShowPlot(const std::string& caption, const std::string& png) {
    QImage picture =
        QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()));
    // Bytes that do not decode leave the old picture, its bytes, the caption and the zoom
    // together, so picture_ and bytes_ keep describing the same plot.
    if (picture.isNull()) {
        return;
    }
    picture_ = std::move(picture);
    bytes_ = png;
    zoom_ = 0;
    setWindowTitle(QString::fromStdString(caption));
    // Inside an MDI area the frame is the subwindow around this widget, with a title and
    // visibility of its own; elsewhere the widget is its own frame.
    QWidget* frame = parentWidget() != nullptr && qobject_cast<QMdiSubWindow*>(parentWidget())
                         ? parentWidget()
                         : this;
    frame->setWindowTitle(QString::fromStdString(caption));
    frame->show();
    frame->raise();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        if (sub->mdiArea() != nullptr) {
            sub->mdiArea()->setActiveSubWindow(sub);
        }
    }
    show();
    Rescale();
}

void PlotWindow::SetPrintEnabled(bool enabled) { print_->setEnabled(enabled); }

void PlotWindow::ZoomIn() {
    // With zoom_ at 0 the step starts from the fitted scale, so it moves on from what is on
    // screen.
    zoom_ = std::min(kMostZoom, (zoom_ > 0 ? zoom_ : FitScale()) * kZoomStep);
    Rescale();
}

void PlotWindow::ZoomOut() {
    zoom_ = std::max(kLeastZoom, (zoom_ > 0 ? zoom_ : FitScale()) / kZoomStep);
    Rescale();
}

void PlotWindow::Fit() {
    zoom_ = 0;
    Rescale();
}

double PlotWindow::FitScale() const {
    // Without a picture the divisions below would be by a width and height of 0.
    if (picture_.isNull()) {
        return 1;
    }
    const QSize area = scroll_->viewport()->size();
    // The tighter side decides: a picture of 4000 by 1000 in an area of 1000 by 500 gives the
    // lesser of 0.25 and 0.5.
    const double scale = std::min(static_cast<double>(area.width()) / picture_.width(),
                                  static_cast<double>(area.height()) / picture_.height());
    return std::clamp(scale, kLeastZoom, kMostZoom);
}

void PlotWindow::Rescale() {
    if (picture_.isNull()) {
        view_->clear();
        return;
    }
    const double scale = zoom_ > 0 ? zoom_ : FitScale();
    // A thin picture at a small scale could round to 0 pixels, which would scale to an empty
    // image, so each side keeps at least one.
    const QSize size(std::max(1, static_cast<int>(std::lround(picture_.width() * scale))),
                     std::max(1, static_cast<int>(std::lround(picture_.height() * scale))));
    // On a screen of higher pixel density the picture keeps its own pixels.
    const qreal density = devicePixelRatioF();
    // At density 2 a size of 300 by 200 is drawn with 600 by 400 pixels and, once marked with that
    // density, still takes up 300 by 200.
    QPixmap shown = QPixmap::fromImage(
        picture_.scaled(size * density, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    shown.setDevicePixelRatio(density);
    view_->setPixmap(shown);
    view_->resize(size);
    // While fitted, the scroll area stretches the label over the viewport, which centres the
    // picture; once zoomed, the label keeps the size set above and can be scrolled.
    scroll_->setWidgetResizable(zoom_ <= 0);
}

void PlotWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (zoom_ <= 0) {
        Rescale();
    }
}

QMdiSubWindow* AddPlotSubWindow(QMdiArea& area, PlotWindow* window) {
    QMdiSubWindow* sub = area.addSubWindow(window);
    sub->setObjectName(window->objectName() + QStringLiteral("Frame"));
    // QMdiArea sets this attribute on the frames it makes; cleared, the window outlives a close
    // and can be shown again.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(window->windowTitle());
    sub->resize(900, 700);
    sub->hide();
    return sub;
}

}  // namespace tesselo::analysis::ui
