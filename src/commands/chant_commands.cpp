#include "commands/chant_commands.h"

#include <algorithm>

#include "corpus/chant_list.h"
#include "notation/chant_drawing.h"
#include "notation/highlighting.h"
#include "notation/staff_drawing.h"
#include "notation/staff_pitches.h"

namespace tesselo::commands {
namespace {

using View = notation::ChantView;

// Draws one chant in the view asked for, a chant without pitch names in the neume
// view (its name then goes to unpitched), and on the chant window records its neumes
// and, when it is chant c of the corpus, the chant among those it shows (c is 0 for a
// chant that is not, such as one kept by the last search: the window then forgets what
// it shows, and keeps its drawing when resized).
void DrawOne(Workspace& ws, const corpus::ChantRecord& chant, int c, notation::Destination to,
             notation::ChantPlace place, View view, float& y, std::vector<std::string>& unpitched) {
    const bool window = to.Window() != nullptr;
    if (window) {
        notation::ChantWindowContent& shown = ws.chantWindow.Shown;
        if (place.onlyChant || place.firstChant) {
            shown = {.Chants = {}, .View = view, .Alone = place.onlyChant};
        }
        if (c > 0) {
            shown.Chants.push_back(c);
        } else {
            shown = {};
        }
    }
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

// The phases of drawing chants, as the progress window names them.
constexpr std::string_view kDrawingPhase = "drawing the chants";
constexpr std::string_view kPrintingPhase = "printing the chants";

// Draws the selected chants one below the other, reporting its progress. "Last" is
// decided by the chants actually selected, so the print job always ends after the last
// one. On the chant window the neumes drawn become the window's table. A cancel stops
// the drawing after the chant being drawn: on the window those drawn stay shown, their
// neumes in the table; a print job is left unended, for the caller to drop.
void DrawSelected(Workspace& ws, Ui& ui, notation::Destination to, View view,
                  const Progress& progress) {
    const bool window = to.Window() != nullptr;
    const std::string_view phase = window ? kDrawingPhase : kPrintingPhase;
    const std::vector<int> chants = corpus::SelectedChants(ws.corpus);
    const std::size_t count = chants.size();
    float y = 0;
    std::vector<std::string> unpitched;
    for (std::size_t k = 1; k <= count; ++k) {
        progress.Report(phase, k - 1, count);
        if (progress.Cancelled()) {
            break;
        }
        ws.corpus.CurrentChant = chants[k - 1];
        const notation::ChantPlace place{
            .onlyChant = window && count == 1, .firstChant = k == 1, .lastChant = k == count};
        DrawOne(ws, ws.corpus.Chant(ws.corpus.CurrentChant), ws.corpus.CurrentChant, to, place,
                view, y, unpitched);
        y += 600;
    }
    ReportUnpitched(ui, unpitched);
}

// Draw the selected chants on the chant window, or print them, reporting to a progress
// window; both stay on the window's thread, since they draw with Qt.
void DisplaySelected(Workspace& ws, Ui& ui, notation::WindowPort& report, View view) {
    ui.RunWorkHere("Display selected", {}, [&](const Progress& progress) {
        DrawSelected(ws, ui, notation::Destination::OnWindow(report), view, progress);
    });
}

void PrintSelected(Workspace& ws, Ui& ui, notation::Canvas& printer, View view) {
    ui.RunWorkHere("Print selected", {}, [&](const Progress& progress) {
        DrawSelected(ws, ui, notation::Destination::OnPrinter(printer), view, progress);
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
    DrawOne(ws, corpus.Chant(corpus.CurrentChant), corpus.CurrentChant, to, place, view, y,
            unpitched);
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

bool CanRedrawChantWindow(const Workspace& ws) {
    const std::vector<int>& chants = ws.chantWindow.Shown.Chants;
    return !chants.empty() && std::all_of(chants.begin(), chants.end(), [&ws](int c) {
        return c >= 1 && c <= ws.corpus.ChantCount();
    });
}

void RedrawChantWindow(Workspace& ws, notation::WindowPort& report) {
    if (!CanRedrawChantWindow(ws)) {
        return;
    }
    notation::ChantWindowState& window = ws.chantWindow;
    std::vector<bool> marked;
    for (const notation::DisplayedNeume& entry : window.DisplayedNeumes) {
        marked.push_back(entry.Highlighted);
    }
    const notation::ChantWindowContent shown = window.Shown;
    const View view = shown.View;
    const notation::Destination to = notation::Destination::OnWindow(report);
    float y = 0;
    std::vector<std::string> unpitched;  // said when the chants were first drawn
    const std::size_t count = shown.Chants.size();
    for (std::size_t k = 1; k <= count; ++k) {
        const notation::ChantPlace place{
            .onlyChant = shown.Alone, .firstChant = k == 1, .lastChant = k == count};
        DrawOne(ws, ws.corpus.Chant(shown.Chants[k - 1]), shown.Chants[k - 1], to, place, view, y,
                unpitched);
        y += notation::kChantStep;
    }
    // The same neumes, in the same order: their marks and boxes come back.
    if (window.DisplayedNeumes.size() != marked.size()) {
        return;
    }
    for (std::size_t e = 0; e < marked.size(); ++e) {
        window.DisplayedNeumes[e].Highlighted = marked[e];
        if (marked[e]) {
            notation::InvertNeumeBox(report, window.DisplayedNeumes[e]);
        }
    }
}

void ForgetChantWindowContent(Workspace& ws) { ws.chantWindow.Shown = {}; }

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
    PrintSelected(ws, ui, printer, View::Neumes);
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
    PrintSelected(ws, ui, printer, View::Staff);
}

void DisplayGivenChant(Workspace& ws, Ui& ui, const corpus::ChantRecord& chant, int corpusChant,
                       notation::WindowPort& report) {
    float y = 0;
    const notation::ChantPlace place{.onlyChant = true, .firstChant = true, .lastChant = true};
    std::vector<std::string> unpitched;
    DrawOne(ws, chant, corpusChant, notation::Destination::OnWindow(report), place,
            ws.chantWindow.LastView, y, unpitched);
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
        DrawOne(ws, ws.corpus.Chant(c), c, notation::Destination::OnPrinter(canvas), place,
                View::Staff, y, unpitched);
        finished(c, y);
    }
    ReportUnpitched(ui, unpitched);
}

}  // namespace tesselo::commands
