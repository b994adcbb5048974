#include "commands/parameter_commands.h"

#include "common/log.h"
#include "corpus/melodic_sequence.h"
#include "parameters/derivation.h"
#include "parameters/melodic_weights.h"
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

namespace {

// Asks whether to save one set of weights that changed; true when the program may end.
template <typename Save>
bool ConfirmSaved(Ui& ui, const parameters::MatchingParameters& weights, const char* question,
                  Save save) {
    if (!parameters::WeightsUnsaved(weights)) {
        return true;
    }
    switch (ui.AskChoice(question, "Save", "Discard")) {
        case Answer::Yes:
            save();
            // A save that failed or was cancelled keeps the program open.
            return !parameters::WeightsUnsaved(weights);
        case Answer::No:
            return true;
        case Answer::Cancel:
            break;
    }
    return false;
}

}  // namespace

bool ConfirmExit(Workspace& ws, Ui& ui) {
    if (ws.parameters.DataSource || ws.melody.DataSource) {
        ui.FinishGridEdits();
    }
    return ConfirmSaved(ui, ws.parameters, kUnsavedWeightsQuestion,
                        [&] { SaveParameters(ws, ui); }) &&
           ConfirmSaved(ui, ws.melody, kUnsavedMelodicWeightsQuestion,
                        [&] { SaveMelodicWeights(ws, ui); });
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

namespace {

void ShowMelodicGrids(Workspace& ws, Ui& ui) {
    parameters::CreateMelodicDataSource(ws.melody, ws.corpus);
    ui.ParameterGridsReplaced();
}

bool SaveMelodicFile(Workspace& ws, Ui& ui, const std::string& path) {
    TakeMelodicWeightsFromGrids(ws, ui);
    const std::string file = parameters::ResolveParameterPath(ws.folders, path);
    if (const auto reason = parameters::WriteParameterFile(ws.melody, file)) {
        ui.Message("The melodic weights file " + file + " cannot be saved: " + *reason + ".");
        return false;
    }
    parameters::MarkWeightsSaved(ws.melody);
    return true;
}

}  // namespace

bool LoadMelodicWeights(Workspace& ws, Ui& ui, const std::string& path, WeightsLoad how) {
    parameters::MatchingParameters read;
    read.Resize(corpus::kMelodicStepCount);
    const parameters::ParameterLoad load =
        parameters::ReadParameterFile(parameters::ResolveParameterPath(ws.folders, path), read);
    if (!load.ok && how == WeightsLoad::Opened) {
        ui.Message("The melodic weights file " + path + " cannot be read: " + load.problem +
                   ". The weights stay as they were.");
        return false;
    }
    if (load.ok) {
        read.CurrentParameterFile = path;
        ws.melody = std::move(read);
    } else {
        parameters::FillMelodicDefaults(ws.melody);
    }
    parameters::MarkWeightsSaved(ws.melody);
    if (how == WeightsLoad::Opened) {
        ShowMelodicGrids(ws, ui);
    } else {
        parameters::CreateMelodicDataSource(ws.melody, ws.corpus);
    }
    return load.ok;
}

void OpenMelodicWeights(Workspace& ws, Ui& ui) {
    const auto chosen = ui.OpenFile(kMelodicWeightsFilter, ws.folders.DocumentsFolder);
    if (chosen) {
        WriteLog(ws.folders, *chosen);
        LoadMelodicWeights(ws, ui, *chosen, WeightsLoad::Opened);
    }
}

void SaveMelodicWeights(Workspace& ws, Ui& ui) {
    if (ws.melody.CurrentParameterFile.empty()) {
        SaveMelodicWeightsAs(ws, ui);
        return;
    }
    SaveMelodicFile(ws, ui, ws.melody.CurrentParameterFile);
}

void SaveMelodicWeightsAs(Workspace& ws, Ui& ui) {
    const auto chosen = ui.SaveFile(kMelodicWeightsFilter);
    if (chosen) {
        SaveMelodicFile(ws, ui, *chosen);
    }
}

void RestoreMelodicWeights(Workspace& ws, Ui& ui) {
    const std::string file = ws.melody.CurrentParameterFile;
    parameters::FillMelodicDefaults(ws.melody);
    ws.melody.CurrentParameterFile = file;
    ShowMelodicGrids(ws, ui);
}

void TakeMelodicWeightsFromGrids(Workspace& ws, Ui& ui) {
    if (!ws.melody.DataSource) {
        return;
    }
    ui.FinishGridEdits();
    if (!parameters::CopyGridsIntoTables(ws.melody)) {
        ui.Message(parameters::kNonSymmetricMessage);
    }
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
