#pragma once

#include <functional>

#include "commands/workspace.h"
#include "common/panel_settings.h"
#include "common/ui.h"
#include "corpus/records.h"
#include "notation/canvas.h"
#include "notation/window_port.h"

namespace tesselo::commands {

// The four commands of the Chant menu. Each runs in the busy state, reads the
// chant selection from the panel, and does nothing more when no chant is loaded.

// Chant > Display: draws CurrentChant alone on the chant window, cascades the child
// windows and enables Read search pattern.
void DisplayChant(Workspace& ws, Ui& ui, const PanelSettings& panel, notation::WindowPort& report);
// Chant > Display selected: every selected chant one below the other on the chant
// window (the full name in the title when only one is selected), then as Display.
void DisplaySelectedChants(Workspace& ws, Ui& ui, const PanelSettings& panel,
                           notation::WindowPort& report);
// Chant > Print: CurrentChant on the printer, one print job.
void PrintChant(Workspace& ws, Ui& ui, const PanelSettings& panel, notation::Canvas& printer);
// Chant > Print selected: every selected chant in one print job, the job ending
// after the last of them.
void PrintSelectedChants(Workspace& ws, Ui& ui, const PanelSettings& panel,
                         notation::Canvas& printer);

// The same four on staff lines: each chant whose notes have pitch names is drawn as
// square notation (notation/staff_layout.h), every other one in the neume view, and
// a message then names the chants that were drawn as neumes and why. On the chant
// window the staff view's neumes, with their boxes, become the window's table, so that
// a press on a note marks its neume.
void DisplayChantOnStaff(Workspace& ws, Ui& ui, const PanelSettings& panel,
                         notation::WindowPort& report);
void DisplaySelectedChantsOnStaff(Workspace& ws, Ui& ui, const PanelSettings& panel,
                                  notation::WindowPort& report);
void PrintChantOnStaff(Workspace& ws, Ui& ui, const PanelSettings& panel,
                       notation::Canvas& printer);
void PrintSelectedChantsOnStaff(Workspace& ws, Ui& ui, const PanelSettings& panel,
                                notation::Canvas& printer);

// Draws the given chant alone on the chant window, in the view that the last Display
// command used there (the neume view for a chant without pitch names, said as the staff
// commands say it); its neumes become the window's table and Read search pattern is
// enabled. The windows are not cascaded: the chant window comes to the front.
// corpusChant is the chant's number in the corpus, or 0 for a chant that is not one of
// its chants (one kept by the last search).
void DisplayGivenChant(Workspace& ws, Ui& ui, const corpus::ChantRecord& chant, int corpusChant,
                       notation::WindowPort& report);
// The chant window's chants drawn again on its canvas, made afresh at another width
// (or zoom) by the window: the chants the last display drew, in the same view, with
// the same neumes marked. Nothing is drawn when the window shows no chants, or none
// that are still the same chants of the corpus (an opening command that replaced or
// reordered the chants forgets what the window shows).
bool CanRedrawChantWindow(const Workspace& ws);
void RedrawChantWindow(Workspace& ws, notation::WindowPort& report);
// What the chant window shows no longer stands for chants of the corpus.
void ForgetChantWindowContent(Workspace& ws);

// For files of one chant each (tesselo-cli render --staff --svg): every selected chant
// drawn alone, on the canvas that canvasFor gives for its number, as the staff
// commands draw it with its full name above; then finished is called with the chant
// and the y below its drawing. The chants drawn as neumes are named in one message.
void DrawSelectedChantsOnStaffApart(Workspace& ws, Ui& ui, const PanelSettings& panel,
                                    const std::function<notation::Canvas&(int chant)>& canvasFor,
                                    const std::function<void(int chant, float end)>& finished);

}  // namespace tesselo::commands
