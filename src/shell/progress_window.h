#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string_view>

#include "common/progress.h"

class QProgressDialog;
class QWidget;

namespace tesselo::shell {

// The progress of a long command in a window of its own: what it is doing ("second
// comparison: 3,120 of 15,358"), a bar, and a Cancel button. Each report lets the
// window repaint and answer, so that Cancel can be pressed; the dialog shows itself only
// when the work lasts more than a moment.
class ProgressWindow {
public:
    ProgressWindow(QWidget* owner, const QString& title);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // What a command on the window's thread reports to and looks at for a cancel; each
    // report lets the window answer.
    Progress ForCommand();
    bool WasCancelled() const { return cancel_.load(); }
    // The flag that Cancel sets, for work on another thread.
    const std::atomic<bool>* CancelFlag() const { return &cancel_; }
    // Shows a report without letting other events through (work on another thread
    // reports here while the window's thread answers events anyway).
    void Show(std::string_view phase, std::size_t done, std::size_t total);
    // Shows the dialog now, if it is not shown yet.
    void Appear();
    // The dialog, while it exists (for tests).
    QProgressDialog* Dialog() const { return dialog_.get(); }

    // The text of a report: the phase, and "done of total" when the phase counts.
    static QString Describe(std::string_view phase, std::size_t done, std::size_t total);

private:
    void Report(std::string_view phase, std::size_t done, std::size_t total);

    std::unique_ptr<QProgressDialog> dialog_;
    std::atomic<bool> cancel_{false};
};

}  // namespace tesselo::shell
