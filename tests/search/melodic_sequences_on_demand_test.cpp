// Chants load without their melodic sequences; the searches that read them build them.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/file_commands.h"
#include "commands/search_commands.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_file.h"
#include "corpus/chant_structure.h"
#include "corpus/melodic_sequence.h"
#include "notation/recording_canvas.h"
#include "parameters/derivation.h"
#include "parameters/melodic_weights.h"
#include "search/melodic_matches.h"
#include "search_fixture.h"
#include "testing/graduale.h"
#include "testing/scripted_ui.h"
#include "testing/test_paths.h"

namespace tesselo::search {
namespace {

// Opens the bundled sample chant files with the real open command, runs searches on them, and
// after each step counts the chants that hold a melodic sequence, so the moment of building shows
// up as a change in that count. The counts compare only chants with notes, and every sequence
// found is also checked against a fresh MelodicSequenceOf. The last test leaves searching aside
// and checks NotesOfNeumes against the same sequences' NoteNeumes.
std::string Sample(const char* name) {
    return (tesselo::testing::ProgramFolder() / "samples" / name).string();
}

Workspace Empty() {
    Workspace ws;
    ws.folders = testing::TestFolders();
    ws.catalogue =
        corpus::ReadNeumeCatalogueFile((tesselo::testing::ProgramFolder() / "neumes.dat").string());
    parameters::FillFromNoteNumbers(ws.parameters, ws.catalogue);
    parameters::FillMelodicDefaults(ws.melody);
    return ws;
}

// How many chants with notes have their sequence built, and whether each built one is
// the chant's melodic sequence.
std::size_t BuiltWithNotes(const Workspace& ws) {
    std::size_t built = 0;
    for (const corpus::ChantRecord& chant : ws.corpus.Chants) {
        if (chant.NoteSeq.size() > 0 && corpus::HasMelodicSequence(chant)) {
            // EXPECT rather than ASSERT, since googletest's fatal assertions need a function
            // returning void; a wrong sequence fails the test but is still counted.
            EXPECT_EQ(chant.MelodySeq, corpus::MelodicSequenceOf(chant)) << chant.FullName;
            ++built;
        }
    }
    return built;
}

std::size_t WithNotes(const Workspace& ws) {
    return static_cast<std::size_t>(
        std::count_if(ws.corpus.Chants.begin(), ws.corpus.Chants.end(),
                      [](const corpus::ChantRecord& c) { return c.NoteSeq.size() > 0; }));
}

PanelSettings Panel(Basis basis, std::string text = {}) {
    PanelSettings panel;
    panel.basis = basis;
    panel.FindCutoff = 50;
    panel.text = std::move(text);
    return panel;
}

// Opening builds no sequence and a Neumes search needs none; a Melody search builds
// every chant's, and after more chants are opened the next one builds theirs too.
TEST(MelodicSequencesOnDemand, AMelodySearchBuildsThemForTheChantsOpenedBeforeIt) {
    Workspace ws = Empty();
    tesselo::testing::ScriptedUi ui;
    commands::OpenGivenFiles(ws, ui, {Sample("antiphons.cht")});
    const std::size_t first = WithNotes(ws);
    // Without notes in the sample, the counts below would compare 0 with 0 and prove nothing.
    ASSERT_GT(first, 0u);
    EXPECT_EQ(BuiltWithNotes(ws), 0u) << "opening builds none";

    notation::RecordingCanvas report = notation::RecordingCanvas::Window();
    ws.search.SearchPattern = {ws.corpus.Chants[0].VerseRecords[1].Neumes[0]};
    ws.search.PatternDefined = true;
    commands::SearchSelectedChants(ws, ui, Panel(Basis::Neumes), report);
    EXPECT_EQ(BuiltWithNotes(ws), 0u) << "the Neumes basis reads none";

    // The Melody basis refuses a marked neume of a single note, as it has no step, so two step
    // symbols are given directly.
    ws.search.MelodicPattern = {corpus::StepSymbolOf("+"), corpus::StepSymbolOf("-")};
    commands::SearchSelectedChants(ws, ui, Panel(Basis::Melody), report);
    EXPECT_EQ(ws.search.SearchedBasis, Basis::Melody);
    EXPECT_EQ(BuiltWithNotes(ws), first);

    // The answer has to be queued before the second opening, which asks because chants are already
    // loaded. Yes keeps them, so the corpus then mixes chants with and without sequences.
    ui.ExpectQuestion(corpus::kRetainQuestion, Answer::Yes);
    commands::OpenGivenFiles(ws, ui, {Sample("hymns.cht")});
    ASSERT_GT(WithNotes(ws), first);
    EXPECT_EQ(BuiltWithNotes(ws), first) << "the chants added have none yet";
    commands::SearchSelectedChants(ws, ui, Panel(Basis::Melody), report);
    EXPECT_EQ(BuiltWithNotes(ws), WithNotes(ws));
    // A refused pattern in any of the three searches would have left a message here.
    EXPECT_TRUE(ui.messages.empty());
}

TEST(MelodicSequencesOnDemand, ASearchUnderWordsBuildsThem) {
    for (const bool withPattern : {false, true}) {
        // A fresh workspace for each pass: sequences built in the first would break the zero count
        // asserted after opening.
        Workspace ws = Empty();
        tesselo::testing::ScriptedUi ui;
        commands::OpenGivenFiles(ws, ui, {Sample("psalms.cht")});
        ASSERT_EQ(BuiltWithNotes(ws), 0u);
        ws.search.PatternDefined = withPattern;
        if (withPattern) {
            ws.search.SearchPattern = {ws.corpus.Chants[0].VerseRecords[1].Neumes[0]};
        }
        notation::RecordingCanvas report = notation::RecordingCanvas::Window();
        // The basis is Neumes, which alone builds nothing, so the words must be what causes the
        // building, with or without a pattern.
        commands::SearchSelectedChants(ws, ui, Panel(Basis::Neumes, "dominus"), report);
        EXPECT_EQ(BuiltWithNotes(ws), WithNotes(ws)) << "pattern " << withPattern;
    }
}

// A neume's first and last note, counted from the neumes' notes, are the notes whose
// entry of the melodic sequence's NoteNeumes names that neume.
TEST(NotesOfNeumes, NumberTheNotesAsTheMelodicSequenceDoesOnRealChants) {
    std::vector<const corpus::ChantRecord*> chants;
    Workspace samples = Empty();
    tesselo::testing::ScriptedUi ui;
    commands::OpenGivenFiles(samples, ui, {Sample("antiphons.cht"), Sample("hymns.cht")});
    for (const corpus::ChantRecord& chant : samples.corpus.Chants) {
        // The pointers stay valid only while samples lives and its Chants vector does not grow, so
        // both files are opened before this loop.
        chants.push_back(&chant);
    }
    // A null result leaves just the sample chants to check.
    if (const Workspace* graduale = tesselo::testing::Graduale()) {
        for (const corpus::ChantRecord& chant : graduale->corpus.Chants) {
            chants.push_back(&chant);
        }
    }
    for (const corpus::ChantRecord* chant : chants) {
        const std::vector<corpus::Long> noteNeumes = corpus::MelodicSequenceOf(*chant).NoteNeumes;
        // Neumes are numbered from 1, so there is one extra slot at index 0; a neume without notes
        // keeps its default range.
        std::vector<NoteRange> expected(chant->NeumeSeq.size() + 1);
        for (std::size_t n = 0; n < noteNeumes.size(); ++n) {
            NoteRange& r = expected.at(static_cast<std::size_t>(noteNeumes[n]));
            // A first of 0 means no note seen yet. NoteNeumes {1, 1, 2} gives neume 1 the range
            // 1-2 and neume 2 the range 3-3: first is set once, last moves with each note.
            r.first = r.first == 0 ? static_cast<std::int32_t>(n + 1) : r.first;
            r.last = static_cast<std::int32_t>(n + 1);
        }
        ASSERT_EQ(NotesOfNeumes(*chant), expected) << chant->FullName;
    }
}

}  // namespace
}  // namespace tesselo::search
