#pragma once

#include <string>
#include <vector>

#include "commands/workspace.h"
#include "corpus/records.h"
#include "notation/recording_canvas.h"

namespace tesselo::search::testing {

// The catalogue beside these tests (fixtures/search.dat): 1 "punctum" (1 note,
// glyph "A"), 2 "pes" (2 notes, "F"), 3 "clivis" (2 notes, "K"), 4 "torculus"
// (3 notes, "P"); font "TesseloNeumes".
const corpus::NeumeCatalogue& SearchCatalogue();
inline constexpr const char* kNeumeFont = "TesseloNeumes";

// One verse record of a test chant: its label, marks and neume types (0 for a type
// the catalogue lacks).
struct Record {
    std::string label;
    bool newVerse = false;
    bool newPhrase = false;
    std::vector<int> types;
};
// A derived chant whose neumes are copies of the catalogue templates.
corpus::ChantRecord MakeChant(const std::string& fullName, const std::vector<Record>& records);
// A neume of the given type, a copy of its template (an empty record for type 0).
corpus::NeumeRecord Neume(int type);
// Neumes of the given types.
std::vector<corpus::NeumeRecord> Neumes(const std::vector<int>& types);

// A documents folder in a temporary folder of the test run, where the commands' log
// goes (no program folder).
Folders TestFolders();

// A workspace over the test catalogue (in TestFolders), with the parameters derived from its note
// counts (a type's cost is its note count; the same type scores its cost, two
// different types minus the sum of their costs).
Workspace MakeWorkspace(std::vector<corpus::ChantRecord> chants = {});

// The text items written in the neume font (the glyphs), in order.
std::vector<notation::RecordedItem> Glyphs(const notation::RecordingCanvas& canvas);
// The text items not written in the neume font, in order.
std::vector<notation::RecordedItem> Words(const notation::RecordingCanvas& canvas);
// The recorded items of one kind.
std::vector<notation::RecordedItem> ItemsOf(const notation::RecordingCanvas& canvas,
                                            notation::RecordedItem::Kind kind);

}  // namespace tesselo::search::testing
