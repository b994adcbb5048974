// The comparison on the Melody basis: versions of a chant that differ only in how
// their notes are grouped into neumes, or in pitch level, against the Neumes basis.
#include <gtest/gtest.h>

#include <iostream>

#include "analysis/comparison_units.h"
#include "analysis/pairwise_comparison.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_structure.h"
#include "corpus/gabc_reader.h"
#include "corpus/melodic_sequence.h"
#include "corpus/relative_steps.h"
#include "parameters/melodic_weights.h"
#include "testing/graduale.h"
#include "testing/test_paths.h"

namespace tesselo::analysis {
namespace {

int TypeNamed(const corpus::NeumeCatalogue& catalogue, const std::string& name) {
    for (int t = 1; t <= catalogue.TypeCount; ++t) {
        if (catalogue.Name(t) == name) {
            return t;
        }
    }
    ADD_FAILURE() << "no neume type " << name;
    return 0;
}

// The chant's notes regrouped, within each record, into neumes of two notes and a
// last one of one or three (pes or clivis by their step, torculus, porrectus,
// climacus or scandicus by their two), and moved up a fifth: each pitch name four
// steps higher, the relative positions kept, as a transposition that takes b flat
// to f keeps every step.
corpus::ChantRecord RegroupedAndTransposed(const corpus::ChantRecord& chant,
                                           const corpus::NeumeCatalogue& catalogue) {
    corpus::ChantRecord out = chant;
    out.FullName += " (regrouped, a fifth higher)";
    const auto rises = [](const corpus::NoteRecord& n) { return corpus::RelposRises(n.Relpos); };
    for (corpus::VerseRecord& record : out.VerseRecords) {
        std::vector<corpus::NoteRecord> notes;
        for (const corpus::NeumeRecord& neume : record.Neumes) {
            notes.insert(notes.end(), neume.Notes.begin(), neume.Notes.end());
        }
        for (corpus::NoteRecord& n : notes) {
            const int degree = corpus::PitchDegree(n.Letter);
            if (degree >= 0) {
                n.Letter = static_cast<unsigned char>("cdefgab"[(degree + 4) % 7]);
            }
        }
        record.Neumes.clear();
        for (std::size_t k = 0; k < notes.size();) {
            const std::size_t size =
                notes.size() - k == 3 ? 3 : std::min<std::size_t>(2, notes.size() - k);
            corpus::NeumeRecord neume;
            neume.Position = static_cast<corpus::Integer>(record.Neumes.size() + 1);
            neume.Notes.assign(notes.data() + k, notes.data() + k + size);
            for (std::size_t i = 0; i < size; ++i) {
                neume.Notes[i].Index = static_cast<corpus::Integer>(i + 1);
            }
            const char* name = "punctum";
            if (size == 2) {
                name = rises(neume.Notes[1]) ? "pes" : "clivis";
            } else if (size == 3) {
                const bool up1 = rises(neume.Notes[1]);
                const bool up2 = rises(neume.Notes[2]);
                name = up1 && up2 ? "scandicus" : up1 ? "torculus" : up2 ? "porrectus" : "climacus";
            }
            neume.TypeIndex = static_cast<corpus::Integer>(TypeNamed(catalogue, name));
            record.Neumes.push_back(std::move(neume));
            k += size;
        }
    }
    corpus::BuildChantStructure(out);
    out.Derived = true;
    corpus::BuildMelodicSequences({&out, 1});
    return out;
}

// Whole chants of the Graduale of 80 to 200 notes, one in every few, each followed by
// its regrouped and transposed version.
Workspace Versions(const Workspace& graduale, std::size_t count) {
    Workspace ws;
    ws.catalogue = graduale.catalogue;
    ws.parameters = graduale.parameters;
    ws.melody = graduale.melody;
    for (std::size_t c = 0;
         c < graduale.corpus.Chants.size() && ws.corpus.Chants.size() < 2 * count; c += 3) {
        const corpus::ChantRecord& chant = graduale.corpus.Chants[c];
        if (chant.NoteSeq.size() < 80 || chant.NoteSeq.size() > 200) {
            continue;
        }
        ws.corpus.Chants.push_back(chant);
        ws.corpus.Chants.push_back(RegroupedAndTransposed(chant, ws.catalogue));
    }
    corpus::BuildMelodicSequences(ws.corpus.Chants);
    ws.corpus.Selected.assign(ws.corpus.Chants.size(), true);
    return ws;
}

// How many units have their own other version as their best partner (the highest
// score with any other unit, ties going to the version).
int BestPartnersThatAreVersions(const AnalysisState& a) {
    const int units = static_cast<int>(a.UnitTable.size());
    int right = 0;
    for (int u = 1; u <= units; ++u) {
        const int version = u % 2 == 1 ? u + 1 : u - 1;
        const auto score = [&](int k) { return a.PairScores.at(std::min(u, k), std::max(u, k)); };
        bool best = true;
        for (int k = 1; k <= units && best; ++k) {
            best = k == u || k == version || score(k) <= score(version);
        }
        right += best ? 1 : 0;
    }
    return right;
}

TEST(MelodyComparison, VersionsScoreAsTheChantItselfAndAreEachOthersBestPartners) {
    const Workspace* graduale = tesselo::testing::Graduale();
    if (graduale == nullptr) {
        GTEST_SKIP() << "../shared/data is absent";
    }
    Workspace ws = Versions(*graduale, 40);
    ASSERT_EQ(ws.corpus.Chants.size(), 80u);
    for (std::size_t c = 0; c < ws.corpus.Chants.size(); c += 2) {
        ASSERT_EQ(ws.corpus.Chants[c].MelodySeq.Steps, ws.corpus.Chants[c + 1].MelodySeq.Steps);
        ASSERT_NE(ws.corpus.Chants[c].NeumeSeq.TypeIndexes,
                  ws.corpus.Chants[c + 1].NeumeSeq.TypeIndexes);
    }
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    int right[2] = {0, 0};
    for (const Basis basis : {Basis::Melody, Basis::Neumes}) {
        const parameters::MatchingParameters& weights =
            basis == Basis::Melody ? ws.melody : ws.parameters;
        for (const Metric metric : {Metric::FreeEnd, Metric::AlignAll}) {
            ASSERT_TRUE(ComparePairs(ws.analysis, ws.corpus, weights, metric, 15, 0, {},
                                     kComparisonPhase, basis)
                            .Done());
            if (basis == Basis::Melody) {
                for (int u = 1; u <= static_cast<int>(ws.analysis.UnitTable.size()); u += 2) {
                    EXPECT_EQ(ws.analysis.PairScores.at(u, u + 1), ws.analysis.PairScores.at(u, u))
                        << "unit " << u << " and its version";
                    EXPECT_EQ(ws.analysis.PairScores.at(u + 1, u + 1),
                              ws.analysis.PairScores.at(u, u));
                }
            }
            if (metric == Metric::FreeEnd) {
                right[basis == Basis::Melody ? 0 : 1] = BestPartnersThatAreVersions(ws.analysis);
            }
        }
    }
    std::cout << "best partner under Free end is the chant's other version: Melody " << right[0]
              << " of 80, Neumes " << right[1] << " of 80\n";
    EXPECT_EQ(right[0], 80);
    EXPECT_GE(right[0] - right[1], 20) << "the Melody basis finds far more versions";
}

TEST(MelodyComparison, MatchingSubsequencesOfStepsAreGivenAsTheNeumesOfTheirNotes) {
    Workspace ws;
    ws.catalogue =
        corpus::ReadNeumeCatalogueFile((tesselo::testing::ProgramFolder() / "neumes.dat").string());
    parameters::FillMelodicDefaults(ws.melody);
    const auto chant = [&](const char* name, const char* body) {
        corpus::ChantRecord c = corpus::ParseGabc(std::string("name:") + name + ";\n%%\n" + body,
                                                  "t.gabc", ws.catalogue)
                                    .chant;
        corpus::BuildChantStructure(c);
        c.Derived = true;
        corpus::BuildMelodicSequences({&c, 1});
        return c;
    };
    // f g a g f in neumes (f) (gh) (gf), and after a d in (d) (fgh) (g) (f).
    ws.corpus.Chants = {chant("A", "(c4) A(f)b(gh)c(gf)"), chant("B", "(c4) X(d)Y(fgh)Z(g)W(f)")};
    ws.corpus.Selected.assign(2, true);
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    ASSERT_TRUE(ComparePairs(ws.analysis, ws.corpus, ws.melody, Metric::Subsequences, 4, 1, {},
                             kComparisonPhase, Basis::Melody)
                    .Done());
    const auto& matches = ws.analysis.PairMatches.at(1, 2);
    ASSERT_FALSE(matches.empty());
    EXPECT_EQ(ws.analysis.MatchScores.at(1, 2).front(), 8) << "four steps alike";
    // Drawn left to right: A's f with B's (fgh); A's (gh) alone, as B's first steps
    // stay in (fgh); (gf) with (g); B's last f alone.
    const alignment::AlignmentPairs expected = {{0, 4}, {3, 3}, {2, 0}, {1, 2}};
    EXPECT_EQ(matches.front(), expected);
    // A unit with itself: its first match holds each of its neumes once.
    const alignment::AlignmentPairs self = {{3, 3}, {2, 2}, {1, 1}};
    EXPECT_EQ(ws.analysis.PairMatches.at(1, 1).front(), self);
}

}  // namespace
}  // namespace tesselo::analysis
