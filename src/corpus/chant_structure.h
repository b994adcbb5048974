#pragma once

#include <span>

#include "corpus/records.h"

namespace tesselo::corpus {

// Builds a chant's derived fields from its verse records: the six per-verse arrays
// (element 0 for the records before the first one with NewVerse) and the flat
// NeumeSeq and NoteSeq in reading order. Leaves MelodySeq empty (see
// BuildMelodicSequences) and Derived to the caller.
void BuildChantStructure(ChantRecord& chant);

// Builds the derived fields of every chant whose Derived is false, on several threads
// when there are many, and sets Derived.
void BuildChantStructures(std::span<ChantRecord> chants);

// Whether a derived chant's MelodySeq is built (one entry of NoteNeumes a note).
bool HasMelodicSequence(const ChantRecord& chant);

// Builds the MelodySeq of every derived chant that has none yet, on several threads
// when there are many, and keeps it. Only the Melody basis and the text search read
// it, so the chants are loaded without it and it is built before those run.
void BuildMelodicSequences(std::span<ChantRecord> chants);

}  // namespace tesselo::corpus
