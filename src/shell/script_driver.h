#pragma once

#include <QString>

namespace tesselo::shell {

class MainWindow;

// Drives the main window by a script of steps, one a line, for screenshots and
// demonstrations that anyone can run again (tools/screenshots). The program reads the
// script named by the environment variable TESSELO_SCRIPT, if it is set; it is not a
// feature of the program a user meets. Blank lines and lines that begin with "#" are
// skipped. The steps, each begun when the one before has ended:
//
//   open PATH           opens a chant file or a GABC file, or every .gabc and .cht file of
//                       a folder (in name order), as a drop on the window does
//   select ROWS         selects rows of the chant list: "3", "1-10", "all" or "none"
//   menu NAME           chooses the menu item of that object name (MnuDisplay,
//                       MnuRequest, ...); the step ends at once, the command running on
//   click NAME          clicks the button, option or check box of that object name
//   fill-screen         makes the main window as large as the screen
//   maximize NAME       maximises the child window of that object name (report, ...)
//   resize NAME W H     gives the child window of that name the size (logical pixels)
//   zoom NAME Z         shows the canvas window of that name at zoom Z ("default": Ctrl+0)
//   scroll NAME Y       scrolls the window's view down to Y (logical pixels)
//   wait MS             waits
//   wait-idle           waits until no command runs; message boxes that come up
//                       meanwhile are closed with OK, their text written on stderr
//   wait-progress TEXT  waits until a progress window shows and says TEXT (any case)
//   cancel              presses Cancel of the progress window
//   shot FILE [NAME]    writes a PNG of the whole screen, or of the child window NAME
//   quit                ends the program
//
// A step that cannot be done writes why on stderr and ends the program with status 3.
void RunScript(MainWindow& window, const QString& scriptPath);

}  // namespace tesselo::shell
