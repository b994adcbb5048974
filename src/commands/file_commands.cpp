#include "commands/file_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <span>

#include "commands/chant_commands.h"
#include "common/log.h"
#include "corpus/chant_file.h"
#include "corpus/chant_list.h"
#include "corpus/chant_structure.h"
#include "corpus/gabc_import.h"
#include "corpus/my_sss.h"
#include "corpus/volpiano_reader.h"

namespace tesselo::commands {
namespace {

// The server's answer as 0-based chant indexes, when it is a permutation of 1..n.
bool PermutationOf(const std::optional<statistics::RValue>& value, std::size_t n,
                   std::vector<std::size_t>& order) {
    if (!value || value->kind == statistics::RValue::Kind::Texts ||
        value->kind == statistics::RValue::Kind::Null || value->numbers.size() != n) {
        return false;
    }
    std::vector<bool> seen(n, false);
    order.clear();
    order.reserve(n);
    for (const double x : value->numbers) {
        if (!(x >= 1 && x <= static_cast<double>(n)) || std::floor(x) != x) {
            return false;
        }
        const auto index = static_cast<std::size_t>(x) - 1;
        if (seen[index]) {
            return false;
        }
        seen[index] = true;
        order.push_back(index);
    }
    return true;
}

// The retain question of every opening command; when the loaded chants go, the chant
// window's drawing no longer stands for chants of the corpus.
void RetainOrReplaceChants(Workspace& ws, Ui& ui) {
    corpus::AskToRetainChants(ws.corpus, ui);
    if (ws.corpus.ChantCount() == 0) {
        ForgetChantWindowContent(ws);
    }
}

// The phases of reading chants, as the progress window names them.
constexpr std::string_view kReadingPhase = "reading the chant file";
constexpr std::string_view kPreparingPhase = "preparing the chants";

// Builds the structure of the chants not yet derived, as ListAndPrepareChants would, so
// that this part of opening runs with the reading, off the window's thread.
void PrepareChants(std::vector<corpus::ChantRecord>& chants, const Progress& progress) {
    // Blocks large enough for the structure builder's threads, small enough for Cancel.
    constexpr std::size_t kBlock = 4096;
    for (std::size_t from = 0; from < chants.size(); from += kBlock) {
        progress.Report(kPreparingPhase, from, chants.size());
        if (progress.Cancelled()) {
            return;
        }
        const std::size_t to = std::min(chants.size(), from + kBlock);
        corpus::BuildChantStructures(std::span(chants).subspan(from, to - from));
    }
}

}  // namespace

ChantFileOutcome ReadChantFile(Workspace& ws, Ui& ui) {
    WriteLog(ws.folders, "open " + ws.folders.DocumentsFolder);
    RetainOrReplaceChants(ws, ui);
    const auto path = ui.OpenFile(corpus::kChantFileFilter, ws.folders.DocumentsFolder);
    if (!path) {
        return ChantFileOutcome::Cancelled;
    }
    return AppendChantFile(ws, ui, *path);
}

ChantFileOutcome AppendChantFile(Workspace& ws, Ui& ui, const std::string& path) {
    corpus::Corpus& corpus = ws.corpus;
    std::vector<corpus::ChantRecord> chants;
    // Each lookup message is shown once, after the read, with how often it arose.
    corpus::LookupSummary lookups;
    const auto showLookups = [&ui, &lookups] {
        for (const std::string& text : lookups.Texts()) {
            ui.Message(text);
        }
    };
    try {
        // Read off the window's thread; a cancel drops what was read.
        const bool finished = ui.RunWork("Open", {}, [&](const Progress& progress) {
            progress.Report(kReadingPhase, 0, 1);
            chants = corpus::ReadChantFileAt(
                path, ws.catalogue, corpus.ChantCount(),
                corpus::LookupMessageAt(
                    [&lookups](const std::string& message, const std::string& place) {
                        lookups.Add(message, place);
                    }));
            PrepareChants(chants, progress);
        });
        if (!finished) {
            return ChantFileOutcome::Cancelled;
        }
    } catch (const InputError& e) {
        showLookups();
        ui.Message(corpus::ChantFileFailureMessage(e));
        return ChantFileOutcome::Failed;
    }
    showLookups();
    corpus.Chants.reserve(corpus.Chants.size() + chants.size());
    std::move(chants.begin(), chants.end(), std::back_inserter(corpus.Chants));
    corpus.CurrentChant = 1;
    return ChantFileOutcome::Appended;
}

void ListAndPrepareChants(Workspace& ws, Ui& ui) {
    ws.chantList = std::make_shared<corpus::MySSS>(ws.catalogue, ws.parameters.InsertionCosts,
                                                   ws.parameters.SimilarityMatrix, ws.corpus);
    corpus::BuildChantStructures(ws.corpus.Chants);
    ws.menus.Analysis = true;
    ws.menus.Chant = true;
    ws.menus.Find = true;
    ui.MenusChanged();
}

void Open(Workspace& ws, Ui& ui) {
    ReadChantFile(ws, ui);
    ListAndPrepareChants(ws, ui);
}

void OpenSorted(Workspace& ws, Ui& ui, statistics::StatisticsServer& server) {
    ReadChantFile(ws, ui);
    SortChantsByFullName(ws.corpus, server, ui);
    ForgetChantWindowContent(ws);  // the chants it shows have other numbers now
    ListAndPrepareChants(ws, ui);
}

SortedBy SortChantsByFullName(corpus::Corpus& corpus, statistics::StatisticsServer& server,
                              Ui& ui) {
    const std::size_t n = corpus.Chants.size();
    if (n == 0) {
        return SortedBy::Nothing;
    }
    std::vector<std::int16_t> indexes;
    indexes.reserve(n);
    for (std::size_t c = 0; c < n; ++c) {
        indexes.push_back(static_cast<std::int16_t>(c + 1));
    }
    std::vector<std::size_t> order;
    if (server.IsConnected() &&
        server.Assign("ch", statistics::RValue::TextVector(corpus::FullNames(corpus))) &&
        server.Assign("ind", statistics::RValue::IntegerVector(indexes)) &&
        PermutationOf(server.EvalValue("ind[order(ch)]"), n, order)) {
        corpus::ReorderChants(corpus, order);
        return SortedBy::Server;
    }
    corpus::SortChantsByFullNameWithoutServer(corpus);
    ui.Message(kSortWithoutRMessage);
    return SortedBy::OwnSort;
}

namespace {

// Converts the files with import (GABC or Volpiano) and appends the chants of those that
// convert (CurrentChant 1), in the busy state; one message names every file that does not.
// The conversion runs off the window's thread; a cancel leaves the corpus as it was.
template <typename Import, typename Failures>
void AppendConverted(Workspace& ws, Ui& ui, const std::vector<std::string>& paths, Import import,
                     Failures failures) {
    corpus::GabcImportResult result;
    {
        BusyScope busy(ui);
        std::set<std::string> taken;
        for (const corpus::ChantRecord& chant : ws.corpus.Chants) {
            taken.insert(chant.ShortName);
        }
        const int room = corpus::kMaxChantsInCorpus - ws.corpus.ChantCount();
        const bool finished = ui.RunWork("Import", {}, [&](const Progress& progress) {
            result = import(paths, ws.catalogue, taken, room, progress);
            PrepareChants(result.chants, progress);
        });
        if (!finished) {
            return;
        }
    }
    if (!result.chants.empty()) {
        auto& chants = ws.corpus.Chants;
        chants.insert(chants.end(), std::make_move_iterator(result.chants.begin()),
                      std::make_move_iterator(result.chants.end()));
        ws.corpus.CurrentChant = 1;
    }
    if (!result.failed.empty()) {
        ui.Message(failures(result.failed));
    }
    if (!result.warnings.empty()) {
        ui.Message(corpus::GabcWarningMessage(result.warnings, kGabcWarningsListed));
    }
}

// The steps of ImportGabc and ImportVolpiano around the conversion of the files.
template <typename Import, typename Failures>
void ImportFiles(Workspace& ws, Ui& ui, const char* filter, Import import, Failures failures) {
    RetainOrReplaceChants(ws, ui);
    const std::vector<std::string> paths = ui.OpenFiles(filter, ws.folders.DocumentsFolder);
    if (!paths.empty()) {
        AppendConverted(ws, ui, paths, import, failures);
    }
    ListAndPrepareChants(ws, ui);
}

}  // namespace

void ImportGabc(Workspace& ws, Ui& ui) {
    ImportFiles(ws, ui, corpus::kGabcFilter, corpus::ImportGabcFiles, corpus::GabcFailureMessage);
}

void ImportVolpiano(Workspace& ws, Ui& ui) {
    // Volpiano files are read at once; the progress window names the step.
    const auto import = [](const std::vector<std::string>& paths,
                           const corpus::NeumeCatalogue& catalogue, std::set<std::string>& taken,
                           int maxChants, const Progress& progress) {
        progress.Report("converting Volpiano files", 0, 1);
        return corpus::ImportVolpianoFiles(paths, catalogue, taken, maxChants);
    };
    ImportFiles(ws, ui, corpus::kVolpianoFilter, import, corpus::VolpianoFailureMessage);
}

void AppendGabcFiles(Workspace& ws, Ui& ui, const std::vector<std::string>& paths) {
    AppendConverted(ws, ui, paths, corpus::ImportGabcFiles, corpus::GabcFailureMessage);
}

bool IsGabcFile(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return ext.size() == 5 && std::equal(ext.begin(), ext.end(), ".gabc", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

void OpenGivenFiles(Workspace& ws, Ui& ui, const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return;
    }
    RetainOrReplaceChants(ws, ui);
    std::vector<std::string> gabc;
    for (const std::string& path : paths) {
        if (IsGabcFile(path)) {
            gabc.push_back(path);
            continue;
        }
        WriteLog(ws.folders, "open " + path);
        AppendChantFile(ws, ui, path);
    }
    if (!gabc.empty()) {
        AppendGabcFiles(ws, ui, gabc);
    }
    ListAndPrepareChants(ws, ui);
}

}  // namespace tesselo::commands
