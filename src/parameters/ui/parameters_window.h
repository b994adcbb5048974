#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "corpus/records.h"
#include "parameters/matching_parameters.h"

class QLabel;
class QTabWidget;
class QMdiArea;

namespace tesselo::parameters {

class ParameterGrid;

// What the parameter grids show: the tables with their data source, the catalogue's
// neume names and the corpus the data source is made with.
struct GridTables {
    MatchingParameters& parameters;
    const corpus::NeumeCatalogue& catalogue;
    const corpus::Corpus& corpus;
    MatchingParameters& melody;  // the melodic weights
};

// What the buttons of the Melody tab ask of the program: open, save, save as and
// restore the melodic weights (the commands that own them).
struct MelodyActions {
    std::function<void()> open;
    std::function<void()> save;
    std::function<void()> saveAs;
    std::function<void()> restore;
};

// The window `parms`, "Matching Parameters": the similarity grid `DataGrid2`
// (table "SS") above the insertion-cost grid `DataGrid1` (table "SX"), both
// editable. Edits stay in the grid data source until TakeParametersFromGrids.
// A second tab, "Melody", shows the melodic weights the same way (`MelodyGrid2`
// above `MelodyGrid1`) with buttons to open, save and restore them.
class ParametersWindow : public QWidget {
public:
    // Loading the window makes a fresh data source from the tables and binds
    // both grids to it (the melodic grids to the melodic data source, made when
    // there is none).
    explicit ParametersWindow(GridTables tables, MelodyActions actions = {},
                              QWidget* parent = nullptr);

    // Binds the grids to the current data sources.
    void BindGrids();
    // Ends an edit still open in any grid.
    void FinishEdits();

    ParameterGrid* Similarities() const { return similarities_; }  // DataGrid2
    ParameterGrid* Costs() const { return costs_; }                // DataGrid1
    ParameterGrid* MelodicSimilarities() const { return melodySimilarities_; }
    ParameterGrid* MelodicCosts() const { return melodyCosts_; }
    QTabWidget* Tabs() const { return tabs_; }

    // The layout in twips (1/1440 inch), converted with the screen's logical DPI.
    static constexpr int kWidth = 9405, kHeight = 6300;

private:
    GridTables tables_;
    QLabel* caption_;
    ParameterGrid* similarities_;
    ParameterGrid* costs_;
    ParameterGrid* melodySimilarities_;
    ParameterGrid* melodyCosts_;
    QTabWidget* tabs_;
};

// Keeps the main window's `parms` as a child of its MDI area: loads it when a
// command needs it, and forgets it when the user closes it (the window goes, the
// data source stays; loading it again makes a fresh one from the tables).
class ParametersWindowHost {
public:
    ParametersWindowHost(QMdiArea& area, GridTables tables, MelodyActions actions = {});

    // The loaded window; nullptr while it is closed.
    ParametersWindow* Window() const;
    QMdiSubWindow* SubWindow() const { return sub_; }
    // Loads the window when it is not loaded, and returns it.
    ParametersWindow* Load();
    // Parameters > Show: loads when needed and shows. A loaded window keeps its data
    // source and the user's edits. The caller cascades the child windows.
    void Show();
    // The data source was replaced (ShowParameterGrids): loads when needed,
    // re-binds both grids, hides the window and shows it again.
    void GridsReplaced();
    // Ends an edit still open in a grid, before the grids are taken back.
    void FinishEdits();
    // The wait pointer over the window during the busy state.
    void SetBusy(bool busy);

private:
    QMdiArea& area_;
    GridTables tables_;
    MelodyActions actions_;
    QPointer<QMdiSubWindow> sub_;
};

}  // namespace tesselo::parameters
