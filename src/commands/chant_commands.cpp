#include "commands/chant_commands.h"

#include "corpus/chant_list.h"
#include "notation/chant_drawing.h"
#include "notation/staff_drawing.h"
#include "notation/staff_pitches.h"

namespace tesselo::commands {
namespace {

using View = notation::ChantView;

// Draws one chant in the view asked for, a chant without pitch names in the neume
// view (its name then goes to unpitched), and on the chant window records its neumes.
void DrawOne(Workspace& ws, const corpus::ChantRecord& chant, notation::Destination to,
             notation::ChantPlace place, View view, float& y, std::vector<std::string>& unpitched) {
    const bool window = to.Window() != nullptr;
    if (view == View::Staff && notation::HasPitches(chant)) {
        const notation::StaffLayout layout =
            notation::DrawChantOnStaff(chant, ws.catalogue, to, place, y);
        if (window) {
            notation::RecordStaffNeumes(layout, place, ws.chantWindow.DisplayedNeumes);
        }
        return;
    }
    if (view == View::Staff) {
        unpitched.push_back(chant.FullName);
    }
    const notation::ChantLayout layout = notation::DrawChant(chant, ws.catalogue, to, place, y);
    if (window) {
        notation::RecordDisplayedNeumes(layout, place, ws.chantWindow.DisplayedNeumes);
    }
}

// The short note on the chants that the staff view could not draw.
void ReportUnpitched(Ui& ui, const std::vector<std::string>& unpitched) {
    if (unpitched.empty()) {
        return;
    }
    std::string text = "These chants have notes without pitch names and are drawn as neumes:";
    for (const std::string& name : unpitched) {
        text += "\n" + name;
    }
    ui.Message(text);
}

// The phase of drawing chants on the chant window, as the progress window names it.
constexpr std::string_view kDrawingPhase = "drawing the chants";

// Draws the selected chants one below the other. "Last" is decided by the chants
// actually selected, so the print job always ends after the last one. On the chant
// window the neumes drawn become the window's table; there the drawing reports its
// progress, and a cancel stops it after the chant being drawn (those drawn stay shown,
// their neumes in the table).
void DrawSelected(Workspace& ws, Ui& ui, notation::Destination to, View view,
                  const Progress& progress = {}) {
    const bool window = to.Window() != nullptr;
    const std::vector<int> chants = corpus::SelectedChants(ws.corpus);
    const std::size_t count = chants.size();
    float y = 0;
    std::vector<std::string> unpitched;
    for (std::size_t k = 1; k <= count; ++k) {
        progress.Report(kDrawingPhase, k - 1, count);
        if (progress.Cancelled()) {
            break;
        }
        ws.corpus.CurrentChant = chants[k - 1];
        const notation::ChantPlace place{
            .onlyChant = window && count == 1, .firstChant = k == 1, .lastChant = k == count};
        DrawOne(ws, ws.corpus.Chant(ws.corpus.CurrentChant), to, place, view, y, unpitched);
        y += 600;
    }
    ReportUnpitched(ui, unpitched);
}

// Draws the selected chants on the chant window, reporting to a progress window; it
// stays on the window's thread, since it draws on the window.
void DisplaySelected(Workspace& ws, Ui& ui, notation::WindowPort& report, View view) {
    ui.RunWorkHere("Display selected", {}, [&](const Progress& progress) {
        DrawSelected(ws, ui, notation::Destination::OnWindow(report), view, progress);
    });
}

// Draws CurrentChant as the only chant of the command.
void DrawCurrent(Workspace& ws, Ui& ui, notation::Destination to, View view) {
    const corpus::Corpus& corpus = ws.corpus;
    if (corpus.CurrentChant < 1 || corpus.CurrentChant > corpus.ChantCount()) {
        return;
    }
    float y = 0;
    const notation::ChantPlace place{.onlyChant = true, .firstChant = true, .lastChant = true};
    std::vector<std::string> unpitched;
    DrawOne(ws, corpus.Chant(corpus.CurrentChant), to, place, view, y, unpitched);
    ReportUnpitched(ui, unpitched);
}

void ChantDisplayed(Workspace& ws, Ui& ui, View view) {
    ws.chantWindow.LastView = view;
    ui.CascadeWindows();
    ws.menus.ReadPattern = true;
    ui.MenusChanged();
}

// Starts a Chant command: false when there is nothing to draw.
bool SelectChants(Workspace& ws, const PanelSettings& panel) {
    corpus::ReadChantSelection(ws.corpus, panel.selectedRows);
    return ws.corpus.ChantCount() > 0;
}

}  // namespace

void DisplayChant(Workspace& ws, Ui& ui, const PanelSettings& panel, notation::WindowPort& report) {
    BusyScope busy(ui);
    if (!SelectChants(ws, panel)) {
        return;
    }
    DrawCurrent(ws, ui, notation::Destination::OnWindow(report), View::Neumes);
    ChantDisplayed(ws, ui, View::Neumes);
}

void DisplaySelectedChants(Workspace& ws, Ui& ui, const PanelSettings& panel,
                           notation::WindowPort& report) {
    BusyScope busy(ui);
    if (!SelectChants(ws, panel)) {
        return;
    }
    DisplaySelected(ws, ui, report, View::Neumes);
    ChantDisplayed(ws, ui, View::Neumes);
}

void PrintChant(Workspace& ws, Ui& ui, const PanelSettings& panel, notation::Canvas& printer) {
    BusyScope busy(ui);
    if (!SelectChants(ws, panel)) {
        return;
    }
    DrawCurrent(ws, ui, notation::Destination::OnPrinter(printer), View::Neumes);
}

void PrintSelectedChants(Workspace& ws, Ui& ui, const PanelSettings& panel,
                         notation::Canvas& printer) {
    BusyScope busy(ui);
    if (!SelectChants(ws, panel)) {
        return;
    }
    DrawSelected(ws, ui, notation::Destination::OnPrinter(printer), View::Neumes);
}

void DisplayChantOnStaff(Workspace& ws, Ui& ui, const PanelSettings& panel,
                         notation::WindowPort& report) {
    BusyScope busy(ui);
    if (!SelectChants(ws, panel)) {
        return;
    }
    DrawCurrent(ws, ui, notation::Destination::OnWindow(report), View::Staff);
    ChantDisplayed(ws, ui, View::Staff);
}

void DisplaySelectedChantsOnStaff(Workspace& ws, Ui& ui, const PanelSettings& panel,
                                  notation::WindowPort& report) {
    BusyScope busy(ui);
    if (!SelectChants(ws, panel)) {
        return;
    }
    DisplaySelected(ws, ui, report, View::Staff);
    ChantDisplayed(ws, ui, View::Staff);
}

void PrintChantOnStaff(Workspace& ws, Ui& ui, const PanelSettings& panel,
                       notation::Canvas& printer) {
    BusyScope busy(ui);
    if (!SelectChants(ws, panel)) {
        return;
    }
    DrawCurrent(ws, ui, notation::Destination::OnPrinter(printer), View::Staff);
}

void PrintSelectedChantsOnStaff(Workspace& ws, Ui& ui, const PanelSettings& panel,
                                notation::Canvas& printer) {
    BusyScope busy(ui);
    if (!SelectChants(ws, panel)) {
        return;
    }
    DrawSelected(ws, ui, notation::Destination::OnPrinter(printer), View::Staff);
}

void DisplayGivenChant(Workspace& ws, Ui& ui, const corpus::ChantRecord& chant,
                       notation::WindowPort& report) {
    float y = 0;
    const notation::ChantPlace place{.onlyChant = true, .firstChant = true, .lastChant = true};
    std::vector<std::string> unpitched;
    DrawOne(ws, chant, notation::Destination::OnWindow(report), place, ws.chantWindow.LastView, y,
            unpitched);
    ReportUnpitched(ui, unpitched);
    ws.menus.ReadPattern = true;
    ui.MenusChanged();
}

void DrawSelectedChantsOnStaffApart(Workspace& ws, Ui& ui, const PanelSettings& panel,
                                    const std::function<notation::Canvas&(int chant)>& canvasFor,
                                    const std::function<void(int chant, float end)>& finished) {
    BusyScope busy(ui);
    if (!SelectChants(ws, panel)) {
        return;
    }
    std::vector<std::string> unpitched;
    for (const int c : corpus::SelectedChants(ws.corpus)) {
        ws.corpus.CurrentChant = c;
        notation::Canvas& canvas = canvasFor(c);
        // Not the only chant of a window: the drawing carries its own title.
        const notation::ChantPlace place{.onlyChant = false, .firstChant = true, .lastChant = true};
        float y = 0;
        DrawOne(ws, ws.corpus.Chant(c), notation::Destination::OnPrinter(canvas), place,
                View::Staff, y, unpitched);
        finished(c, y);
    }
    ReportUnpitched(ui, unpitched);
}

}  // namespace tesselo::commands
