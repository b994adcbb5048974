#pragma once

namespace tesselo {

// The enabled states of the main window's menus that commands change. The busy
// state is applied on top of these by the window and does not alter them.
struct MenuState {
    bool File = false;
    bool Chant = false;
    bool Analysis = false;
    bool Find = false;
    bool Parameters = false;
    bool Help = false;
    bool PrintAnalysis = false;
    bool Plots = false;  // Dendrogram and Heat map: an analysis exists
    bool ReadPattern = false;
    bool PrintMatches = false;
};

}  // namespace tesselo
