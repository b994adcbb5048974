#include "shell/progress_window.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QProgressBar>
#include <QProgressDialog>
#include <limits>

namespace tesselo::shell {
namespace {

// The dialog appears once the work has lasted this long.
constexpr int kShowAfterMilliseconds = 400;
// The bar's range; counts are scaled into it so that any total fits an int.
constexpr int kBarSteps = 1000;

}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner, const QString& title)
    : dialog_(std::make_unique<QProgressDialog>(owner)) {
    dialog_->setObjectName("ProgressDialog");
    dialog_->setWindowTitle(title);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(kShowAfterMilliseconds);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, kBarSteps);
    dialog_->setValue(0);
    dialog_->setLabelText(title);
    // Wide enough for "Second comparison: 117,941,761 of 117,941,761", so that the
    // dialog does not grow and jump as the counts lengthen.
    dialog_->setMinimumWidth(
        dialog_->fontMetrics().horizontalAdvance("Second comparison: 000,000,000 of 000,000,000") +
        4 * dialog_->fontMetrics().averageCharWidth());
    QObject::connect(dialog_.get(), &QProgressDialog::canceled, [this] {
        cancel_.store(true);
        dialog_->setLabelText("Cancelling...");
    });
}

ProgressWindow::~ProgressWindow() = default;

Progress ProgressWindow::ForCommand() {
    Progress progress;
    progress.report = [this](std::string_view phase, std::size_t done, std::size_t total) {
        Report(phase, done, total);
    };
    progress.cancel = &cancel_;
    return progress;
}

QString ProgressWindow::Describe(std::string_view phase, std::size_t done, std::size_t total) {
    return QString::fromStdString(DescribeProgress(phase, done, total));
}

void ProgressWindow::Show(std::string_view phase, std::size_t done, std::size_t total) {
    if (!cancel_.load()) {
        dialog_->setLabelText(Describe(phase, done, total));
    }
    // A phase of one step (a save, the clustering in R) can say nothing of how far it has
    // come: the bar shows that work goes on instead of standing at 0 %. The bar is set
    // itself, since the dialog's own setRange would reset the dialog.
    auto* bar = dialog_->findChild<QProgressBar*>();
    const bool oneStep = total == 1 && done == 0;
    if (bar != nullptr && oneStep != (bar->maximum() == 0)) {
        bar->setRange(0, oneStep ? 0 : kBarSteps);
    }
    if (oneStep) {
        return;
    }
    const double share = total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total);
    dialog_->setValue(static_cast<int>(share * kBarSteps));
}

void ProgressWindow::Appear() {
    if (!dialog_->isVisible()) {
        dialog_->show();
    }
}

void ProgressWindow::Report(std::string_view phase, std::size_t done, std::size_t total) {
    Show(phase, done, total);
    // The window repaints and answers (Cancel above all) while the command works; input
    // waits until the dialog shows and then holds it off the main window.
    QCoreApplication::processEvents(dialog_->isVisible() ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
    if (dialog_->wasCanceled()) {
        cancel_.store(true);
    }
}

}  // namespace tesselo::shell
