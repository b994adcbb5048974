#include "notation/ui/canvas_window.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tesselo::notation::ui {

CanvasWindow::CanvasWindow(const QString& name, float widthTwips, float heightTwips,
                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(name + QStringLiteral("Scroll"));
    scroll_->setWidgetResizable(false);
    scroll_->setBackgroundRole(QPalette::Dark);
    strip_ = new CanvasStrip(widthTwips, heightTwips);
    strip_->setObjectName(name + QStringLiteral("Canvas"));
    scroll_->setWidget(strip_);
    layout->addWidget(scroll_);
    connect(strip_, &CanvasStrip::mousePressed, this, [this](float, float y) {
        if (const ReportLink* link = LinkAt(links_, y)) {
            const ReportLink clicked = *link;  // the handler may draw new links
            emit linkClicked(clicked);
        }
    });
    // Over a link the pointer is a hand, as over a link of a web page.
    connect(strip_, &CanvasStrip::mouseMoved, this, [this](float, float y) {
        if (LinkAt(links_, y) != nullptr) {
            strip_->setCursor(Qt::PointingHandCursor);
        } else {
            strip_->unsetCursor();
        }
    });
}

void CanvasWindow::ScrollTo(float x, float y) {
    const QPointF pixels = strip_->ToPixels({x, y});
    scroll_->horizontalScrollBar()->setValue(static_cast<int>(pixels.x()));
    scroll_->verticalScrollBar()->setValue(static_cast<int>(pixels.y()));
}

void CanvasWindow::SetLinks(std::vector<ReportLink> links) {
    links_ = std::move(links);
    strip_->setMouseTracking(!links_.empty());
    strip_->unsetCursor();
}

QSize CanvasWindow::sizeHint() const {
    // As wide as the canvas; as tall as the canvas or two thirds of the screen.
    const int bar = scroll_->verticalScrollBar()->sizeHint().width();
    const int frame = 2 * scroll_->frameWidth();
    int tallest = 600;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        tallest = std::max(300, screen->availableGeometry().height() * 2 / 3);
    }
    return {strip_->width() + bar + frame, std::min(strip_->height() + frame, tallest)};
}

QWidget* CanvasWindow::Frame() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        return sub;
    }
    return this;
}

void CanvasWindow::SetCaption(const std::string& caption) {
    const QString title = QString::fromStdString(caption);
    setWindowTitle(title);
    if (QWidget* frame = Frame(); frame != this) {
        frame->setWindowTitle(title);
    }
}

void CanvasWindow::Show() {
    QWidget* frame = Frame();
    if (frame != this) {
        show();
    }
    frame->show();
    frame->raise();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame);
        sub != nullptr && sub->mdiArea() != nullptr) {
        sub->mdiArea()->setActiveSubWindow(sub);
    }
}

void CanvasWindow::Hide() { Frame()->hide(); }

void CanvasWindow::InvertBox(float x, float y, float w, float h) { strip_->InvertBox(x, y, w, h); }

QMdiSubWindow* AddCanvasSubWindow(QMdiArea& area, CanvasWindow* window) {
    QMdiSubWindow* sub =
        area.addSubWindow(window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                      Qt::WindowCloseButtonHint);
    sub->setObjectName(window->objectName() + QStringLiteral("Frame"));
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(window->windowTitle());
    // The canvas's width is the first size; the user may resize and maximise it.
    sub->resize(sub->sizeHint());
    sub->hide();
    return sub;
}

}  // namespace tesselo::notation::ui
