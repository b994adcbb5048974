#pragma once

#include <deque>
#include <string>
#include <vector>

#include "cli/command.h"
#include "common/folders.h"
#include "common/ui.h"
#include "corpus/records.h"
#include "parameters/matching_parameters.h"

class QJsonDocument;

namespace tesselo {
struct Workspace;
}

namespace tesselo::cli {

// A Ui for the command line: messages go to standard error, one line each; file
// dialogs answer with the files queued from the command line (cancel when none);
// the retain question is answered Yes (files given together are all kept).
class ConsoleUi : public Ui {
public:
    void Message(const std::string& text, const std::string& title = {}) override;
    Answer AskYesNoCancel(const std::string& text) override;
    std::optional<std::string> OpenFile(const std::string& filter,
                                        const std::string& initialFolder) override;
    std::optional<std::string> SaveFile(const std::string& filter) override;
    bool PrinterSetup() override { return true; }
    // Runs the work here, reporting to the given progress or, when it has none, to
    // `progress` (the terminal's).
    bool RunWork(const std::string& title, const Progress& given, const Work& work) override;

    std::deque<std::string> files;  // answers of the next file dialogs
    int messageCount = 0;
    Progress progress;  // where work without a progress of its own reports
};

// The folder of the running executable: the ProgramFolder with the bundled data.
std::string ExecutableFolder();
// Folders for a command-line run: the ProgramFolder beside the executable and the
// user's documents folder (created when missing).
Folders CommandFolders();

// The catalogue given with --catalogue, or the bundled neumes.dat; throws with the
// reader's message when it cannot be read.
corpus::NeumeCatalogue LoadCatalogueOption(const Arguments& args);

// The tables of --parameters FILE (a relative path from the current folder), or of
// the bundled length1.csv, read for the catalogue as at start-up: when the file
// cannot be read, the message (and the reason) go to standard error and the tables
// are derived from note numbers.
// The melodic weights of --melody-parameters FILE (a file that cannot be read is an
// error), else the bundled melody.csv, or the default weights when it cannot be read.
parameters::MatchingParameters LoadMelodicWeightsOption(const Arguments& args, Ui& ui);
parameters::MatchingParameters LoadParametersOption(const Arguments& args,
                                                    const corpus::NeumeCatalogue& catalogue,
                                                    Ui& ui);

// Reads the chant files in order into the workspace's corpus, as File > Open does
// when every earlier file is retained, and builds every chant's structure. Lookup
// messages go to the Ui; a file that cannot be read throws with its message.
void LoadChantFiles(Workspace& ws, Ui& ui, const std::vector<std::string>& files);

// The chant list rows of an option such as "--chants 1,3": 1-based chant numbers
// of the corpus; a usage error for anything else.
std::vector<int> ChantRowsOption(const std::string& option, const std::string& list,
                                 int chantCount);

// Writes a JSON document to standard output, indented.
void PrintJson(const QJsonDocument& doc);

}  // namespace tesselo::cli
