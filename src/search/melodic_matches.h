#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "alignment/aligned_pair.h"
#include "corpus/records.h"

namespace tesselo::search {

// One side of an alignment of melodic steps: step k of the stretch aligned (1-based) is
// step firstStep + k of its chant, which leaves note firstStep + k and leads to the
// note after it. noteNeumes gives each note's neume (its NeumeSeq position; the
// chant's MelodySeq.NoteNeumes); empty for a melody given without neumes.
struct StepSide {
    std::span<const corpus::Long> noteNeumes;
    std::size_t firstStep = 0;
};

// The neumes of an alignment of steps, as an alignment of neumes is stored: pairs of
// (neume of A, neume of B) from the end back to the start, each neume of a side once,
// in order. The first pair holds the neumes of the notes the first steps leave; each
// step pair then adds the neumes of the notes its steps lead to, with 0 on a side that
// has no step there or whose neume was given already.
alignment::AlignmentPairs NeumePairsOfSteps(const alignment::AlignmentPairs& stepPairs, StepSide a,
                                            StepSide b);

// The notes of side B that an alignment of steps holds, 1-based in its chant's
// NoteSeq: from the note its first step leaves to the note its last leads to.
struct NoteRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool operator==(const NoteRange&) const = default;
};
NoteRange NotesOfStepsB(const alignment::AlignmentPairs& stepPairs, std::size_t firstStep = 0);

// The first and last note (1-based in the chant's NoteSeq) of each of the chant's
// neumes, at its NeumeSeq position (entry 0 unused; {0, 0} for a neume without notes).
std::vector<NoteRange> NotesOfNeumes(const corpus::ChantRecord& chant);
// The notes of side B that an alignment of neumes holds, from the first note of its
// first neume to the last note of its last; {0, 0} when none of them has notes.
NoteRange NotesOfNeumePairsB(const alignment::AlignmentPairs& neumePairs,
                             const std::vector<NoteRange>& neumeNotes);

// The flags of PhraseEnds over a chant's steps: entry p (1..N + 1, N steps) is true
// when a match ending at step p - 1 ends a phrase: step p crosses a phrase boundary,
// or p is N + 1. All false unless matchPhrases.
std::vector<bool> MelodicPhraseEnds(const corpus::ChantRecord& chant, bool matchPhrases);

}  // namespace tesselo::search
