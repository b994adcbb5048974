#include "corpus/note_list.h"

#include <gtest/gtest.h>

#include <utility>

namespace tesselo::corpus {
namespace {

// Notes 1..n with their index as relpos and a letter from 'a' on.
NoteList Notes(int n) {
    NoteList notes;
    for (int k = 1; k <= n; ++k) {
        notes.push_back({static_cast<Integer>(k), static_cast<Integer>(k % 10), 0, 'a' + k - 1});
    }
    return notes;
}

void ExpectNotes(const NoteList& notes, int n) {
    ASSERT_EQ(notes.size(), static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        const NoteRecord& note = notes[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(note.Index, k);
        EXPECT_EQ(note.Relpos, k % 10);
        EXPECT_EQ(note.Letter, 'a' + k - 1);
    }
}

// Sizes on both sides of what the list holds in itself.
TEST(NoteList, KeepsItsNotesAcrossGrowthCopiesAndMoves) {
    for (const int n : {0, 1, 2, 3, 4, 7, 40}) {
        SCOPED_TRACE(n);
        NoteList notes = Notes(n);
        ExpectNotes(notes, n);
        EXPECT_EQ(notes.capacity() > NoteList::kInline, n > static_cast<int>(NoteList::kInline));

        NoteList copy = notes;
        ExpectNotes(copy, n);
        EXPECT_EQ(copy, notes);
        if (n > 0) {
            copy.back().Letter = 'z';  // the copy is a copy
            EXPECT_NE(copy, notes);
            ExpectNotes(notes, n);
        }

        NoteList moved = std::move(notes);
        ExpectNotes(moved, n);
        EXPECT_TRUE(notes.empty());  // NOLINT(bugprone-use-after-move): left empty
        notes.push_back({1, 1, 0, 'a'});
        ExpectNotes(notes, 1);

        NoteList assigned = Notes(5);
        assigned = moved;
        ExpectNotes(assigned, n);
        assigned = Notes(2);
        ExpectNotes(assigned, 2);
        NoteList target = Notes(9);
        target = std::move(moved);
        ExpectNotes(target, n);
    }
}

TEST(NoteList, ResizesPopsAndIsBuiltFromAList) {
    NoteList notes = Notes(2);
    notes.resize(5);
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[1].Letter, 'b');
    EXPECT_EQ(notes[4], NoteRecord{});  // new notes are empty
    notes.pop_back();
    notes.resize(1);
    ExpectNotes(notes, 1);
    notes.clear();
    EXPECT_TRUE(notes.empty());

    const NoteList listed = {NoteRecord{1, 1, 0, 'a'}, NoteRecord{2, 2, 0, 'b'}};
    ExpectNotes(listed, 2);
    const std::vector<NoteRecord> vector{listed.begin(), listed.end()};
    EXPECT_EQ(NoteList(vector), listed);
}

}  // namespace
}  // namespace tesselo::corpus
