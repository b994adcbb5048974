#include "commands/parameter_commands.h"

#include "common/log.h"
#include "parameters/derivation.h"
#include "parameters/parameter_grids.h"
#include "parameters/unsaved_weights.h"

namespace tesselo::commands {

parameters::ParameterLoad LoadParameterFile(Workspace& ws, Ui& ui, const std::string& path) {
    parameters::MatchingParameters& p = ws.parameters;
    p.Resize(ws.catalogue.TypeCount);
    WriteLog(ws.folders, path);
    const parameters::ParameterLoad result =
        parameters::ReadParameterFile(parameters::ResolveParameterPath(ws.folders, path), p);
    if (!result.ok) {
        ui.Message(parameters::kParameterReadFailure);
        DeriveFromNoteNumbers(ws, ui);
        parameters::MarkWeightsSaved(p);
        return result;
    }
    p.CurrentParameterFile = path;
    parameters::MarkWeightsSaved(p);
    ShowParameterGrids(ws, ui);
    return result;
}

bool SaveParameterFile(Workspace& ws, Ui& ui, const std::string& path) {
    const std::string file = parameters::ResolveParameterPath(ws.folders, path);
    if (const auto reason = parameters::WriteParameterFile(ws.parameters, file)) {
        ui.Message("The parameter file " + file + " cannot be saved: " + *reason + ".");
        return false;
    }
    parameters::MarkWeightsSaved(ws.parameters);
    return true;
}

bool ConfirmExit(Workspace& ws, Ui& ui) {
    if (ws.parameters.DataSource) {
        ui.FinishGridEdits();
    }
    if (!parameters::WeightsUnsaved(ws.parameters)) {
        return true;
    }
    switch (ui.AskChoice(kUnsavedWeightsQuestion, "Save", "Discard")) {
        case Answer::Yes:
            SaveParameters(ws, ui);
            // A save that failed or was cancelled keeps the program open.
            return !parameters::WeightsUnsaved(ws.parameters);
        case Answer::No:
            return true;
        case Answer::Cancel:
            break;
    }
    return false;
}

void OpenParameters(Workspace& ws, Ui& ui) {
    const auto chosen = ui.OpenFile(kParameterOpenFilter, ws.folders.DocumentsFolder);
    if (chosen) {
        LoadParameterFile(ws, ui, *chosen);
    }
}

void SaveParameters(Workspace& ws, Ui& ui) {
    if (ws.parameters.CurrentParameterFile.empty()) {
        SaveParametersAs(ws, ui);
        return;
    }
    TakeParametersFromGrids(ws, ui);
    SaveParameterFile(ws, ui, ws.parameters.CurrentParameterFile);
}

void SaveParametersAs(Workspace& ws, Ui& ui) {
    const auto chosen = ui.SaveFile(kParameterSaveFilter);
    if (chosen) {
        TakeParametersFromGrids(ws, ui);
        SaveParameterFile(ws, ui, *chosen);
    }
}

void DeriveFromNoteNumbers(Workspace& ws, Ui& ui) {
    parameters::FillFromNoteNumbers(ws.parameters, ws.catalogue);
    ShowParameterGrids(ws, ui);
}

void DeriveFromInsertionCosts(Workspace& ws, Ui& ui) {
    parameters::FillFromInsertionCosts(ws.parameters);
    ShowParameterGrids(ws, ui);
}

void ShowParameterGrids(Workspace& ws, Ui& ui) {
    parameters::CreateParameterDataSource(ws.parameters, ws.catalogue, ws.corpus);
    ui.ParameterGridsReplaced();
}

void TakeParametersFromGrids(Workspace& ws, Ui& ui) {
    if (!ws.parameters.DataSource) {
        return;
    }
    ui.FinishGridEdits();
    if (!parameters::CopyGridsIntoTables(ws.parameters)) {
        ui.Message(parameters::kNonSymmetricMessage);
    }
}

}  // namespace tesselo::commands
