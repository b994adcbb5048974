#pragma once

#include <string>

#include "commands/workspace.h"
#include "common/ui.h"
#include "parameters/parameter_file.h"

namespace tesselo::commands {

inline constexpr const char* kParameterOpenFilter = "CSV files (*.csv)|*.csv|Any Files|*.*";
inline constexpr const char* kParameterSaveFilter = "Text files (*.txt)|*.txt|Any Files|*.*";

// Reads a parameter file into the tables and shows them in the grids. On any
// failure shows kParameterReadFailure, derives the tables from note numbers and
// leaves CurrentParameterFile as it was. The path is logged and kept as given; a
// relative path is taken from the ProgramFolder.
parameters::ParameterLoad LoadParameterFile(Workspace& ws, Ui& ui, const std::string& path);

// Saves the tables to path (a relative path from the ProgramFolder), keeping the old
// file whole when the save fails. A failure shows a message naming the file and the
// reason; the tables are not touched.
bool SaveParameterFile(Workspace& ws, Ui& ui, const std::string& path);

inline constexpr const char* kUnsavedWeightsQuestion =
    "The weights have been changed since they were last read or saved. Save them before "
    "leaving?";

// Asked before the program ends: with weights changed since they were last read or saved
// (unsaved_weights.h), kUnsavedWeightsQuestion with the buttons Save, Discard and Cancel.
// Save saves as Parameters > Save does; true when the program may end (nothing unsaved,
// saved, or discarded), false on Cancel or when the save failed or was cancelled.
bool ConfirmExit(Workspace& ws, Ui& ui);

// Parameters > Open: the file dialog in the DocumentsFolder, then LoadParameterFile.
// Cancel ends quietly.
void OpenParameters(Workspace& ws, Ui& ui);
// Parameters > Save: takes the grids back and saves to CurrentParameterFile. Before
// any file has been read there is no such file, and Save acts as Save as.
void SaveParameters(Workspace& ws, Ui& ui);
// Parameters > Save as: the save dialog, then takes the grids back and saves to the
// chosen file. CurrentParameterFile stays. Cancel ends quietly.
void SaveParametersAs(Workspace& ws, Ui& ui);

// "Calculate from note numbers" and "Calculate from insertion costs": fill the tables
// (FillFromNoteNumbers, FillFromInsertionCosts), then show them in the grids. Neither
// takes the grids back first, so edits not yet taken back are replaced.
void DeriveFromNoteNumbers(Workspace& ws, Ui& ui);
void DeriveFromInsertionCosts(Workspace& ws, Ui& ui);

// Makes the grids show the current tables: a new data source, then the window
// re-binds its grids, is hidden and shown again, and the child windows cascade.
void ShowParameterGrids(Workspace& ws, Ui& ui);

// Ends an edit still open in the grids and copies the grid tables back into the
// tables (CopyGridsIntoTables); shows kNonSymmetricMessage once when a mirror cell
// differed. Does nothing while no data source exists.
void TakeParametersFromGrids(Workspace& ws, Ui& ui);

}  // namespace tesselo::commands
