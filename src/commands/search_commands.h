#pragma once

#include "commands/workspace.h"
#include "common/panel_settings.h"
#include "common/ui.h"
#include "notation/canvas.h"
#include "notation/window_port.h"

namespace tesselo::commands {

inline constexpr const char* kEnterPatternFirst = "You must enter a pattern first";
inline constexpr const char* kNoMatchesFound = "no matches found";
inline constexpr const char* kPatternWithoutPitches =
    "The pattern's neumes come from the catalogue and carry no pitches: the Melody basis "
    "searches for the melody of neumes marked in a chant.";
inline constexpr const char* kNoMelodicStep =
    "The pattern has fewer than two notes: the Melody basis searches for the steps between "
    "notes.";

// Read search pattern: Print matches is disabled; the neumes highlighted on the
// chant window become the SearchPattern and are drawn on picture2. With none
// highlighted the message kNoNeumesHighlighted is shown and the pattern and
// picture2 stay as they were.
void ReadSearchPattern(Workspace& ws, Ui& ui, notation::Canvas& picture2);

// Enter search pattern, the part that runs after the editor `match` has closed:
// Print matches is disabled, and picture2 shows the pattern when one is defined or
// is cleared otherwise.
void FinishEnterSearchPattern(Workspace& ws, Ui& ui, notation::Canvas& picture2);

// Search selected chants: takes the parameters from the grids (the melodic weights on
// the Melody basis) and the selection from the panel and searches on the panel's basis,
// under its text when one is given (search::SearchSelectedChants) in the busy state,
// logging "search Neumes" or "search Melody" (and " text WORDS"); writes the
// match report on matchReportWindow (the fourth report window) when the `matches` box
// is checked and matches were found; enables Print matches when there are matches,
// disables it otherwise and says kNoMatchesFound. Without a pattern it shows
// kEnterPatternFirst and changes nothing (a text alone needs no pattern); on Melody a
// pattern built in the pattern editor from catalogue templates without pitch names
// shows kPatternWithoutPitches, and one of fewer than two notes kNoMelodicStep.
// `kept`: what the results keep of the chants with matches (the command line, whose
// report opens no chant, keeps no whole chants).
void SearchSelectedChants(Workspace& ws, Ui& ui, const PanelSettings& panel,
                          notation::WindowPort& matchReportWindow,
                          search::KeptChants kept = search::KeptChants::Whole);

// Print matches: the match report of the last search on the printer, in the busy state.
void PrintMatches(const Workspace& ws, Ui& ui, notation::Canvas& printer);

}  // namespace tesselo::commands
