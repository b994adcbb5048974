#include "cli/console.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "commands/parameter_commands.h"
#include "commands/workspace.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_file.h"
#include "corpus/chant_structure.h"
#include "corpus/field_reader.h"
#include "corpus/melodic_sequence.h"
#include "parameters/melodic_weights.h"
#include "parameters/parameter_file.h"

namespace tesselo::cli {

void ConsoleUi::Message(const std::string& text, const std::string& title) {
    std::string line = text;
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    std::cerr << (title.empty() ? "" : title + ": ") << line << "\n";
    ++messageCount;
}

bool ConsoleUi::RunWork(const std::string&, const Progress& given, const Work& work) {
    const Progress& to = given.report ? given : progress;
    work(to);
    return !to.Cancelled();
}

Answer ConsoleUi::AskYesNoCancel(const std::string&) { return Answer::Yes; }

std::optional<std::string> ConsoleUi::OpenFile(const std::string&, const std::string&) {
    if (files.empty()) {
        return std::nullopt;
    }
    std::string f = files.front();
    files.pop_front();
    return f;
}

std::optional<std::string> ConsoleUi::SaveFile(const std::string& filter) {
    return OpenFile(filter, {});
}

std::string ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return std::filesystem::current_path().string();
    }
    return exe.parent_path().string();
}

Folders CommandFolders() {
    Folders f;
    f.ProgramFolder = ExecutableFolder();
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) {
        docs = QString::fromStdString(std::filesystem::temp_directory_path().string());
    }
    std::error_code ec;
    std::filesystem::create_directories(docs.toStdString(), ec);
    f.DocumentsFolder = docs.toStdString();
    return f;
}

corpus::NeumeCatalogue LoadCatalogueOption(const Arguments& args) {
    const std::string path = args.Value(
        "--catalogue",
        (std::filesystem::path(ExecutableFolder()) / corpus::kCatalogueFileName).string());
    try {
        return corpus::ReadNeumeCatalogueFile(path);
    } catch (const InputError& e) {
        throw std::runtime_error("the neume catalogue cannot be read: " + e.Describe());
    }
}

parameters::MatchingParameters LoadParametersOption(const Arguments& args,
                                                    const corpus::NeumeCatalogue& catalogue,
                                                    Ui& ui) {
    Workspace ws;
    ws.folders = CommandFolders();
    ws.catalogue = catalogue;
    // The default is read as at start-up: the bare name, from the ProgramFolder.
    std::string path = parameters::kDefaultParameterFile;
    if (const auto given = args.Value("--parameters")) {
        path = std::filesystem::absolute(*given).string();
    }
    const parameters::ParameterLoad load = commands::LoadParameterFile(ws, ui, path);
    if (!load.ok) {
        std::cerr << "(" << load.problem << ")\n";
    }
    return ws.parameters;
}

parameters::MatchingParameters LoadMelodicWeightsOption(const Arguments& args, Ui& ui) {
    Workspace ws;
    ws.folders = CommandFolders();
    if (const auto given = args.Value("--melody-parameters")) {
        // A file asked for must be read; the bundled one falls back to the defaults.
        const std::string path = std::filesystem::absolute(*given).string();
        parameters::MatchingParameters read;
        read.Resize(corpus::kMelodicStepCount);
        const parameters::ParameterLoad load = parameters::ReadParameterFile(path, read);
        if (!load.ok) {
            throw std::runtime_error("the melodic weights file " + *given +
                                     " cannot be read: " + load.problem);
        }
        read.CurrentParameterFile = path;
        return read;
    }
    commands::LoadMelodicWeights(ws, ui, parameters::kDefaultMelodicWeightsFile,
                                 commands::WeightsLoad::AtStartup);
    ws.melody.DataSource.reset();
    return ws.melody;
}

void LoadChantFiles(Workspace& ws, Ui& ui, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        try {
            auto chants =
                corpus::ReadChantFileAt(file, ws.catalogue, ws.corpus.ChantCount(),
                                        corpus::LookupMessageAt([&ui](const std::string& message,
                                                                      const std::string& place) {
                                            ui.Message(message + " (" + place + ")");
                                        }));
            std::move(chants.begin(), chants.end(), std::back_inserter(ws.corpus.Chants));
        } catch (const InputError& e) {
            std::string message = corpus::ChantFileFailureMessage(e);
            std::replace(message.begin(), message.end(), '\r', ' ');
            throw std::runtime_error(message);
        }
    }
    ws.corpus.CurrentChant = ws.corpus.ChantCount() > 0 ? 1 : 0;
    corpus::BuildChantStructures(ws.corpus.Chants);
}

std::vector<int> ChantRowsOption(const std::string& option, const std::string& list,
                                 int chantCount) {
    std::vector<int> rows;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        const std::size_t comma = std::min(list.find(',', begin), list.size());
        const std::string item = list.substr(begin, comma - begin);
        std::int64_t row = 0;
        if (!corpus::ParseWholeNumber(item, row)) {
            throw UsageError(option + " takes chant numbers separated by commas, not \"" + list +
                             "\"");
        }
        if (row < 1 || row > chantCount) {
            throw UsageError(option + ": there is no chant " + item + " (" +
                             std::to_string(chantCount) + " loaded)");
        }
        rows.push_back(static_cast<int>(row));
        begin = comma + 1;
    }
    return rows;
}

void PrintJson(const QJsonDocument& doc) {
    // Written as it is, without a copy: an analysis's document runs to tens of MB.
    const QByteArray text = doc.toJson(QJsonDocument::Indented);
    std::cout.write(text.constData(), text.size());
}

}  // namespace tesselo::cli
