#pragma once

#include <span>

#include "corpus/records.h"

namespace tesselo::corpus {

// Builds a chant's derived fields from its verse records: the six per-verse arrays
// (element 0 for the records before the first one with NewVerse) and the flat
// NeumeSeq, NoteSeq and MelodySeq in reading order. Leaves Derived to the caller.
void BuildChantStructure(ChantRecord& chant);

// Builds the derived fields of every chant whose Derived is false, on several threads
// when there are many, and sets Derived.
void BuildChantStructures(std::span<ChantRecord> chants);

}  // namespace tesselo::corpus
