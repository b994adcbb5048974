#include "testing/graduale.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "corpus/catalogue_file.h"
#include "corpus/chant_structure.h"
#include "corpus/gabc_import.h"
#include "parameters/derivation.h"
#include "parameters/melodic_weights.h"
#include "testing/test_paths.h"

namespace tesselo::testing {

const Workspace* Graduale() {
    static const TempDir documents;
    static const std::unique_ptr<Workspace> ws = []() -> std::unique_ptr<Workspace> {
        const std::vector<std::string> files = GradualeFiles();
        if (files.empty()) {
            return nullptr;
        }
        auto made = std::make_unique<Workspace>();
        made->folders.DocumentsFolder = documents.path().string();
        made->catalogue = corpus::ReadNeumeCatalogueFile((ProgramFolder() / "neumes.dat").string());
        parameters::FillFromNoteNumbers(made->parameters, made->catalogue);
        parameters::FillMelodicDefaults(made->melody);
        std::set<std::string> taken;
        corpus::GabcImportResult imported =
            corpus::ImportGabcFiles(files, made->catalogue, taken, 32767);
        EXPECT_TRUE(imported.failed.empty());
        made->corpus.Chants = std::move(imported.chants);
        for (auto& chant : made->corpus.Chants) {
            corpus::BuildChantStructure(chant);
            chant.Derived = true;
        }
        return made;
    }();
    return ws.get();
}

}  // namespace tesselo::testing
