// tesselo-cli info: reads chant files in order, as File > Open does when every
// earlier chant is retained, builds their structure and prints each chant.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iostream>
#include <memory>

#include "cli/console.h"
#include "commands/file_commands.h"
#include "corpus/chant_file.h"
#include "corpus/chant_list.h"
#include "corpus/chant_structure.h"
#include "statistics/r_statistics_server.h"

namespace tesselo::cli {
namespace {

using corpus::ChantRecord;

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

std::size_t NoteCount(const ChantRecord& chant) { return chant.NoteSeq.size(); }

template <typename T>
QJsonArray JsonArray(const std::vector<T>& values) {
    QJsonArray array;
    for (const T& v : values) {
        array.append(static_cast<int>(v));
    }
    return array;
}

template <typename T>
std::string TextList(const std::vector<T>& values) {
    std::string s;
    for (const T& v : values) {
        s += (s.empty() ? "" : " ") + std::to_string(v);
    }
    return s;
}

// The six per-verse arrays under their field names.
template <typename Visit>
void ForEachVerseArray(const ChantRecord& c, Visit visit) {
    visit("VerseRecordCounts", c.VerseRecordCounts);
    visit("VerseRecordEnds", c.VerseRecordEnds);
    visit("VerseNeumeCounts", c.VerseNeumeCounts);
    visit("VerseNeumeEnds", c.VerseNeumeEnds);
    visit("VerseNoteCounts", c.VerseNoteCounts);
    visit("VerseNoteEnds", c.VerseNoteEnds);
}

void PrintJson(const corpus::Corpus& corpus) {
    QJsonArray chants;
    for (const ChantRecord& c : corpus.Chants) {
        QJsonObject o;
        o["FullName"] = QString::fromStdString(c.FullName);
        o["ShortName"] = QString::fromStdString(c.ShortName);
        o["VerseRecordCount"] = c.VerseRecordCount();
        o["NeumeCount"] = static_cast<qint64>(c.NeumeSeq.size());
        o["NoteCount"] = static_cast<qint64>(NoteCount(c));
        ForEachVerseArray(
            c, [&o](const char* name, const auto& values) { o[name] = JsonArray(values); });
        o["TypeIndexes"] = JsonArray(c.NeumeSeq.TypeIndexes);
        chants.append(o);
    }
    QJsonObject root;
    root["ChantCount"] = corpus.ChantCount();
    root["Chants"] = chants;
    cli::PrintJson(QJsonDocument(root));
}

void PrintText(const corpus::Corpus& corpus) {
    std::cout << corpus.ChantCount() << " chant(s)\n";
    for (int i = 1; i <= corpus.ChantCount(); ++i) {
        const ChantRecord& c = corpus.Chant(i);
        std::cout << "\nChant " << i << "\n"
                  << "  FullName: " << c.FullName << "\n"
                  << "  ShortName: " << c.ShortName << "\n"
                  << "  VerseRecordCount: " << c.VerseRecordCount() << "\n"
                  << "  NeumeCount: " << c.NeumeSeq.size() << "\n"
                  << "  NoteCount: " << NoteCount(c) << "\n";
        ForEachVerseArray(c, [](const char* name, const auto& values) {
            std::cout << "  " << name << ": " << TextList(values) << "\n";
        });
        std::cout << "  TypeIndexes: " << TextList(c.NeumeSeq.TypeIndexes) << "\n";
    }
}

int RunInfo(const std::vector<std::string>& argv) {
    const Arguments args(argv, {"--catalogue"}, {"--json", "--sorted"});
    if (args.Positionals().empty()) {
        throw UsageError("no chant file given");
    }
    const corpus::NeumeCatalogue catalogue = LoadCatalogueOption(args);
    ConsoleUi ui;
    corpus::Corpus corpus;
    for (const std::string& file : args.Positionals()) {
        try {
            auto chants =
                corpus::ReadChantFileAt(file, catalogue, corpus.ChantCount(),
                                        corpus::LookupMessageAt([&ui](const std::string& message,
                                                                      const std::string& place) {
                                            ui.Message(message + " (" + place + ")");
                                        }));
            std::move(chants.begin(), chants.end(), std::back_inserter(corpus.Chants));
            corpus.CurrentChant = 1;
        } catch (const InputError& e) {
            throw std::runtime_error(OneLine(corpus::ChantFileFailureMessage(e)));
        }
    }
    if (args.Flag("--sorted")) {
        // The order comes from R as in Open Sorted; without R the chants are sorted here.
        const std::unique_ptr<statistics::StatisticsServer> server = statistics::MakeEmbeddedR();
        server->Connect("R");
        commands::SortChantsByFullName(corpus, *server, ui);
    }
    corpus::BuildChantStructures(corpus.Chants);
    if (args.Flag("--json")) {
        PrintJson(corpus);
    } else {
        PrintText(corpus);
    }
    return kOk;
}

const Registration kRegistration{{"info", "FILE... [--json] [--sorted] [--catalogue FILE]",
                                  "Reads chant files in order and prints each chant's names, "
                                  "counts, per-verse arrays and neume types.",
                                  RunInfo}};

}  // namespace
}  // namespace tesselo::cli
