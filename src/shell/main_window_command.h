#pragma once

// The Command member template of the main window, for the files that define its
// menu handlers.

#include <QDir>
#include <QMdiSubWindow>
#include <exception>
#include <string>

#include "notation/ui/chant_window.h"
#include "parameters/ui/parameters_window.h"
#include "shell/main_window.h"

namespace tesselo::shell {

template <typename F>
void MainWindow::Command(F&& f) {
    parms_->FinishEdits();
    try {
        f();
    } catch (const std::exception& e) {
        // A command that fails where none of its steps expected it ends with a message;
        // the busy state has been left on the way out and the program goes on.
        ui().Message(std::string("The command could not be completed: ") + e.what());
    }
    QDir::setCurrent(QString::fromStdString(ws_.folders.ProgramFolder));
    ApplyMenus();
    UpdateStatus();
    // The chant window shows the chants it holds at the zoom of their view, as wide as
    // it is, whichever command drew them.
    if (!ws_.chantWindow.Shown.Chants.empty()) {
        report_->SetStaffView(ws_.chantWindow.Shown.View == notation::ChantView::Staff);
    }
    report_->Reflow();
}

}  // namespace tesselo::shell
