#include "search_fixture.h"

#include "corpus/catalogue_file.h"
#include "corpus/chant_structure.h"
#include "parameters/derivation.h"
#include "testing/test_paths.h"

namespace tesselo::search::testing {

const corpus::NeumeCatalogue& SearchCatalogue() {
    static const corpus::NeumeCatalogue catalogue = corpus::ReadNeumeCatalogueFile(
        (tesselo::testing::SourceDir() / "tests" / "search" / "fixtures" / "search.dat").string());
    return catalogue;
}

corpus::NeumeRecord Neume(int type) {
    const corpus::NeumeCatalogue& cat = SearchCatalogue();
    if (!cat.IsType(type)) {
        return {};
    }
    return cat.Types[static_cast<std::size_t>(type)];
}

std::vector<corpus::NeumeRecord> Neumes(const std::vector<int>& types) {
    std::vector<corpus::NeumeRecord> neumes;
    for (const int type : types) {
        neumes.push_back(Neume(type));
    }
    return neumes;
}

corpus::ChantRecord MakeChant(const std::string& fullName, const std::vector<Record>& records) {
    corpus::ChantRecord chant;
    chant.FullName = fullName;
    chant.ShortName = fullName.substr(0, 4);
    for (std::size_t h = 0; h < records.size(); ++h) {
        corpus::VerseRecord record;
        record.Index = static_cast<corpus::Integer>(h + 1);
        record.Label = records[h].label;
        record.NewVerse = records[h].newVerse;
        record.NewPhrase = records[h].newPhrase;
        for (const int type : records[h].types) {
            corpus::NeumeRecord neume = Neume(type);
            neume.Position = static_cast<corpus::Integer>(record.Neumes.size() + 1);
            for (std::size_t k = 0; k < neume.Notes.size(); ++k) {
                neume.Notes[k].Index = static_cast<corpus::Integer>(k + 1);
            }
            record.Neumes.push_back(std::move(neume));
        }
        chant.VerseRecords.push_back(std::move(record));
    }
    corpus::BuildChantStructure(chant);
    chant.Derived = true;
    return chant;
}

Folders TestFolders() {
    static const tesselo::testing::TempDir dir;
    return {dir.path().string(), ""};
}

Workspace MakeWorkspace(std::vector<corpus::ChantRecord> chants) {
    Workspace ws;
    ws.folders = TestFolders();
    ws.catalogue = SearchCatalogue();
    parameters::FillFromNoteNumbers(ws.parameters, ws.catalogue);
    ws.corpus.Chants = std::move(chants);
    ws.corpus.CurrentChant = ws.corpus.Chants.empty() ? 0 : 1;
    return ws;
}

std::vector<notation::RecordedItem> Glyphs(const notation::RecordingCanvas& canvas) {
    std::vector<notation::RecordedItem> out;
    for (const auto& item : canvas.Texts()) {
        if (item.font.Name == kNeumeFont && item.font.Size == 12) {
            out.push_back(item);
        }
    }
    return out;
}

std::vector<notation::RecordedItem> Words(const notation::RecordingCanvas& canvas) {
    std::vector<notation::RecordedItem> out;
    for (const auto& item : canvas.Texts()) {
        if (item.font.Name != kNeumeFont) {
            out.push_back(item);
        }
    }
    return out;
}

std::vector<notation::RecordedItem> ItemsOf(const notation::RecordingCanvas& canvas,
                                            notation::RecordedItem::Kind kind) {
    std::vector<notation::RecordedItem> out;
    for (const auto& item : canvas.Items()) {
        if (item.kind == kind) {
            out.push_back(item);
        }
    }
    return out;
}

}  // namespace tesselo::search::testing
