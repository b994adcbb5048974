#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "corpus/records.h"

namespace tesselo::corpus {

// The symbols of a melodic step, 1-based. A step's size and direction come from the
// pitch names (Letter) of its two notes together with the second note's relative
// position: "=", ".5+", "+", ".5-" and "-" are taken from the code as it stands (they
// tell unison, semitones and tones apart); a leap or a step of unsure size takes its
// size from the pitch names, counted in diatonic steps in the code's direction ("+3" a
// third up ... "+8" an octave or more; a leap between neighbouring names is a ninth). Where a note
// lacks a pitch name only the code is left: "++" / "--" a leap of unknown size, "?+" / "?-" a step
// of unknown size,
// "?" a step of unknown direction. "|" is the step across a phrase boundary.
inline constexpr int kMelodicStepCount = 23;
inline constexpr std::array<std::string_view, kMelodicStepCount> kMelodicStepNames = {
    "=",  ".5+", "+",  "+3", "+4", "+5", "+6", "+7", "+8", ".5-", "-", "-3",
    "-4", "-5",  "-6", "-7", "-8", "++", "--", "?+", "?-", "?",   "|"};

inline constexpr int kStepUnison = 1;
inline constexpr int kStepUpLeap = 18;
inline constexpr int kStepDownLeap = 19;
inline constexpr int kStepUpUnsure = 20;
inline constexpr int kStepDownUnsure = 21;
inline constexpr int kStepUnknown = 22;
inline constexpr int kStepPhrase = 23;

// The symbol of a step of known size (1 semitone, 2 tone, 3 third .. 8 octave or more)
// and direction (+1 up, -1 down).
int SizedStep(int size, int direction);
// +1 for a step up, -1 down, 0 for unison, an unknown direction and a phrase boundary.
int StepDirection(int symbol);
// 0 for unison, 1..8 for a sized step, -1 for the symbols of unknown size.
int StepSize(int symbol);
// The symbol of a name of kMelodicStepNames; 0 when there is none.
int StepSymbolOf(std::string_view name);

// The melodic sequence of a chant: its notes in reading order, a step from each to the
// next, a step into a record that opens a phrase (other than the first record) being
// the phrase symbol. Does not need the derived fields.
MelodicSequence MelodicSequenceOf(const ChantRecord& chant);

// Where step s (1-based) of a derived chant comes from: the note it leads to (1-based
// in the NoteSeq; it leaves the note before), that note's verse record and neume
// (its Position there, and its place in the NeumeSeq).
inline Long MelodicStepNote(std::size_t s) { return static_cast<Long>(s + 1); }
inline Integer MelodicStepRecord(const ChantRecord& chant, std::size_t s) {
    return chant.NoteSeq.RecordIndexes[s];
}
inline Integer MelodicStepPosition(const ChantRecord& chant, std::size_t s) {
    return chant.NoteSeq.NeumePositions[s];
}
inline Long MelodicStepNeume(const ChantRecord& chant, std::size_t s) {
    return chant.MelodySeq.NoteNeumes[s];
}

// The steps of a run of neumes (a search pattern): one from each note to the next.
std::vector<std::int32_t> MelodicSteps(std::span<const NeumeRecord> neumes);

// The steps of a melody written as GABC pitch letters (a to m, upper or lower case,
// blanks ignored; a letter followed by x or y is a flat or natural sign at that place,
// holding for the later notes there) read under a GABC clef (c1 to c5, f1 to f5, cb1 to
// cb5), as the GABC import reads them. Throws std::invalid_argument for anything else,
// naming what cannot be read.
std::vector<std::int32_t> StepsOfGabcPitches(std::string_view notes, std::string_view clef,
                                             const NeumeCatalogue& catalogue);

}  // namespace tesselo::corpus
