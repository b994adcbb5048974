#include "corpus/chant_structure.h"

#include <gtest/gtest.h>

#include "corpus/melodic_sequence.h"
#include "corpus_fixtures.h"

namespace tesselo::corpus {
namespace {

using testing::MakeChant;

struct Expected {
    std::vector<Long> recordCounts;
    std::vector<Integer> recordEnds;
    std::vector<Long> neumeCounts;
    std::vector<Long> neumeEnds;
    std::vector<Integer> noteCounts;
    std::vector<Integer> noteEnds;
};

void ExpectVerseArrays(const ChantRecord& chant, const Expected& e) {
    EXPECT_EQ(chant.VerseRecordCounts, e.recordCounts);
    EXPECT_EQ(chant.VerseRecordEnds, e.recordEnds);
    EXPECT_EQ(chant.VerseNeumeCounts, e.neumeCounts);
    EXPECT_EQ(chant.VerseNeumeEnds, e.neumeEnds);
    EXPECT_EQ(chant.VerseNoteCounts, e.noteCounts);
    EXPECT_EQ(chant.VerseNoteEnds, e.noteEnds);
}

TEST(BuildChantStructure, PerVerseCountsAndRunningTotals) {
    struct Case {
        const char* name;
        std::vector<testing::RecordShape> records;  // (NewVerse, neumes, notes per neume)
        Expected expected;
    };
    const Case cases[] = {
        {"first record opens a verse: verses of 2 and 3 records with 3 and 4 neumes",
         {{true, 2, 1}, {false, 1, 2}, {true, 1, 1}, {false, 3, 2}, {false, 0, 1}},
         {{0, 2, 3}, {0, 2, 5}, {0, 3, 4}, {0, 3, 7}, {0, 4, 7}, {0, 4, 11}}},
        {"no record opens a verse: element 0 holds the whole chant, every total is 0",
         {{false, 2, 1}, {false, 3, 2}},
         {{2}, {0}, {5}, {0}, {8}, {0}}},
        {"records before the first verse stay out of the totals",
         {{false, 2, 1}, {true, 1, 3}, {false, 1, 1}, {true, 2, 2}},
         {{1, 2, 1}, {0, 2, 3}, {2, 2, 2}, {0, 2, 4}, {2, 4, 4}, {0, 4, 8}}},
        {"a verse record of 0 neumes counts as a record",
         {{true, 0, 1}, {false, 2, 1}, {true, 0, 1}},
         {{0, 2, 1}, {0, 2, 3}, {0, 2, 0}, {0, 2, 2}, {0, 2, 0}, {0, 2, 2}}},
        {"every record opens a verse",
         {{true, 1, 1}, {true, 1, 2}, {true, 1, 3}},
         {{0, 1, 1, 1}, {0, 1, 2, 3}, {0, 1, 1, 1}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 3, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChantRecord chant = MakeChant("c", c.records);
        BuildChantStructure(chant);
        ExpectVerseArrays(chant, c.expected);
        EXPECT_FALSE(chant.Derived);  // the caller sets it
    }
}

TEST(BuildChantStructure, SequencesRunOnUnbrokenAcrossVerses) {
    // A verse opens in the middle of the neume stream (record 2); record 3 is empty.
    ChantRecord chant = MakeChant("c", {{false, 2, 1}, {true, 1, 2}, {false, 0, 1}, {false, 1, 1}});
    chant.VerseRecords[0].Neumes[1].TypeIndex = 0;  // an unknown type keeps its place
    BuildChantStructure(chant);
    EXPECT_EQ(chant.NeumeSeq.TypeIndexes, (std::vector<Long>{1, 0, 3, 4}));
    EXPECT_EQ(chant.NeumeSeq.RecordIndexes, (std::vector<Integer>{1, 1, 2, 4}));
    EXPECT_EQ(chant.NeumeSeq.Positions, (std::vector<Integer>{1, 2, 1, 1}));
    // Each note right after its neume; MakeChant gives note k of neume j Relpos (j + k) % 10.
    EXPECT_EQ(chant.NoteSeq.RelposIndexes, (std::vector<Integer>{2, 3, 2, 3, 2}));
    EXPECT_EQ(chant.NoteSeq.RecordIndexes, (std::vector<Integer>{1, 1, 2, 2, 4}));
    EXPECT_EQ(chant.NoteSeq.NeumePositions, (std::vector<Integer>{1, 2, 1, 1, 1}));
    EXPECT_EQ(chant.NoteSeq.NoteIndexes, (std::vector<Integer>{1, 1, 1, 2, 1}));
    // The verse arrays mark the cut: record 1 is before the first verse.
    EXPECT_EQ(chant.VerseNeumeCounts, (std::vector<Long>{2, 2}));
    EXPECT_EQ(chant.VerseNeumeEnds, (std::vector<Long>{0, 2}));
}

TEST(BuildChantStructure, ChantsWithoutNeumesOrNotesGetEmptySequences) {
    ChantRecord noNeumes = MakeChant("c", {{true, 0, 1}});
    BuildChantStructure(noNeumes);
    EXPECT_EQ(noNeumes.NeumeSeq, NeumeSequence{});
    EXPECT_EQ(noNeumes.NoteSeq, NoteSequence{});

    ChantRecord noNotes = MakeChant("c", {{true, 3, 0}});
    BuildChantStructure(noNotes);
    EXPECT_EQ(noNotes.NeumeSeq.size(), 3u);
    EXPECT_EQ(noNotes.NoteSeq, NoteSequence{});
}

TEST(BuildChantStructure, BuildsChantsBeyondTheOldWorkTables) {
    ChantRecord chant = MakeChant("c", {{true, 900, 3}, {true, 700, 2}});
    BuildChantStructure(chant);
    ASSERT_EQ(chant.NeumeSeq.size(), 1600u);
    ASSERT_EQ(chant.NoteSeq.size(), 4100u);
    EXPECT_EQ(chant.NeumeSeq.RecordIndexes.back(), 2);
    EXPECT_EQ(chant.NeumeSeq.Positions.back(), 700);
    EXPECT_EQ(chant.NoteSeq.NoteIndexes.back(), 2);
    EXPECT_EQ(chant.VerseNoteEnds, (std::vector<Integer>{0, 2700, 4100}));
}

TEST(BuildChantStructures, BuildsEveryChantNotYetDerivedAsBuildChantStructureDoes) {
    // Enough chants to be shared among threads; every fifth one is derived already and
    // stays as it was.
    std::vector<ChantRecord> chants;
    for (int c = 0; c < 3000; ++c) {
        chants.push_back(MakeChant("c" + std::to_string(c),
                                   {{c % 3 == 0, c % 7, 1 + c % 3}, {true, c % 5 + 1, 2}}));
        if (c % 5 == 0) {
            chants.back().Derived = true;
        }
    }
    const std::vector<ChantRecord> before = chants;
    BuildChantStructures(chants);
    for (std::size_t c = 0; c < chants.size(); ++c) {
        ChantRecord expected = before[c];
        if (!expected.Derived) {
            BuildChantStructure(expected);
            expected.Derived = true;
        }
        ASSERT_EQ(chants[c], expected) << "chant " << c;
        EXPECT_EQ(chants[c].NeumeSeq.size() == 0, before[c].Derived) << "chant " << c;
    }
}

TEST(BuildChantStructure, BuildingAgainGivesTheSameResult) {
    ChantRecord chant = MakeChant("c", {{true, 2, 1}, {false, 3, 2}, {true, 1, 1}});
    BuildChantStructure(chant);
    const ChantRecord once = chant;
    BuildChantStructure(chant);
    EXPECT_EQ(chant, once);
}

// The structure leaves the melodic sequence to BuildMelodicSequences, which builds it for
// the derived chants (on several threads when there are many) and keeps it; deriving a
// chant again drops it, so that one of the records as they were is never read.
TEST(BuildMelodicSequences, BuildsTheSequenceOfEveryDerivedChantOnceAndKeepsIt) {
    std::vector<ChantRecord> chants;
    for (int c = 0; c < 3000; ++c) {
        chants.push_back(MakeChant("c" + std::to_string(c), {{true, c % 4, 1 + c % 3}}));
    }
    BuildChantStructures(std::span(chants).first(2000));
    for (const ChantRecord& chant : chants) {
        ASSERT_TRUE(chant.MelodySeq.NoteNeumes.empty());
    }
    BuildMelodicSequences(chants);
    for (std::size_t c = 0; c < chants.size(); ++c) {
        const bool derived = c < 2000;
        ASSERT_EQ(HasMelodicSequence(chants[c]), derived) << "chant " << c;
        const MelodicSequence expected = derived ? MelodicSequenceOf(chants[c]) : MelodicSequence{};
        ASSERT_EQ(chants[c].MelodySeq, expected) << "chant " << c;
    }
    EXPECT_FALSE(chants[1].MelodySeq.NoteNeumes.empty()) << "a chant with notes";

    ChantRecord& edited = chants[2];  // two neumes of three notes
    edited.VerseRecords[0].Neumes.pop_back();
    BuildChantStructure(edited);
    EXPECT_FALSE(HasMelodicSequence(edited)) << "derived again: the old sequence is gone";
    BuildMelodicSequences({&edited, 1});
    EXPECT_EQ(edited.MelodySeq, MelodicSequenceOf(edited));
}

}  // namespace
}  // namespace tesselo::corpus
