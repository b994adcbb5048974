#pragma once

#include <string>
#include <vector>

namespace tesselo {

// The Metric options of the settings panel.
enum class Metric { Subsequences, AlignAll, FreeEnd };
// The Units options of the settings panel.
enum class Units { Chant, Verse, Phrase };
// What the search and the analysis align: the neume types (as the chant files name
// them) or the melody (the steps from note to note, whatever the neumes).
enum class Basis { Neumes, Melody };

// A plain snapshot of the main window's settings panel (and of the rows selected
// in the chant list), taken when a command runs. Defaults are the panel's
// initial values.
struct PanelSettings {
    Metric metric = Metric::Subsequences;
    Units units = Units::Chant;
    bool allsub = true;           // "All cluster members"
    bool repsub = true;           // "Representative members"
    bool Alignprint = true;       // "Aligned subsequences"
    bool matches = true;          // "Matches"
    bool MatchPhrases = false;    // "Match phrase ends"
    bool MergeOverlaps = false;   // "Merge overlapping stretches" (under Subsequences)
    int SimilarCut = 15;          // 0..100
    int ClusterLim = 80;          // 0..100
    int FindCutoff = 15;          // 0..100
    Basis basis = Basis::Neumes;  // "Basis: Neumes / Melody"
    std::string text;             // "Text": words the matches must lie under ("" any)
    // 1-based rows selected in the chant list, in the order the grid reports them.
    std::vector<int> selectedRows;
};

}  // namespace tesselo
