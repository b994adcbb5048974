#pragma once

#include "common/ui.h"

namespace tesselo::shell {

class ProgressWindow;

// Runs the long part of a command on a thread of its own while the window's thread
// goes on answering events (repaints, the Cancel button), and returns when it has
// ended. The work's reports reach `window` on the window's thread, the latest one
// whenever the window gets to it; Cancel reaches the work through the window's flag.
// User input waits until the progress dialog shows (after a moment), and the dialog
// then holds it off the main window, so that no other command starts meanwhile. An
// exception of the work is thrown again here. False when the work was cancelled.
bool RunOffWindowThread(ProgressWindow& window, const Ui::Work& work);

}  // namespace tesselo::shell
