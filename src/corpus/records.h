#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "corpus/compact_text.h"
#include "corpus/note_list.h"
#include "corpus/widths.h"

namespace tesselo::corpus {

// The tagged detail of a neume: empty, a whole number, a real number or a text.
// The text is a CompactText: nearly every neume has a code or nothing here.
using DetailValue = std::variant<std::monostate, std::int32_t, double, CompactText>;

// The detail as a whole number (an empty detail counts as 0; a text or real as 0).
int DetailCode(const DetailValue& value);
// The detail as it is written out: "" for empty, the number or the text.
std::string DetailText(const DetailValue& value);

// A catalogue type's template, a neume of a chant, or an element of the search pattern.
// The small fields stand first so that the record packs without gaps.
struct NeumeRecord {
    Integer Position = 0;   // 1-based position within its verse record; 0 in templates
    Integer TypeIndex = 0;  // 1..TypeCount; 0 for a type the catalogue does not have
    Integer DetailsKind = 0;
    Integer Extra = 0;
    bool MarkL = false;
    bool MarkQ = false;
    DetailValue Details;
    CompactText Annotation;
    NoteList Notes;  // Notes[k - 1] is note k
    Integer NoteCount() const { return static_cast<Integer>(Notes.size()); }
    bool operator==(const NeumeRecord&) const = default;
};

// One labelled run of neumes of a chant.
struct VerseRecord {
    Integer Index = 0;  // 1-based position within its chant
    bool NewVerse = false;
    bool NewPhrase = false;
    // The label is the last syllable of its word, or the record has no syllable of a
    // word that goes on. Only the GABC import knows words; chant files do not keep
    // this (every record reads back as a word end).
    bool WordEnd = true;
    CompactText Label;
    std::vector<NeumeRecord> Neumes;  // Neumes[j - 1] is neume j
    Integer NeumeCount() const { return static_cast<Integer>(Neumes.size()); }
    bool operator==(const VerseRecord&) const = default;
};

// A chant's neumes in reading order; element p - 1 describes position p.
struct NeumeSequence {
    std::vector<Long> TypeIndexes;
    std::vector<Integer> RecordIndexes;
    std::vector<Integer> Positions;
    std::size_t size() const { return TypeIndexes.size(); }
    bool operator==(const NeumeSequence&) const = default;
};

// A chant's notes in reading order; element p - 1 describes note p.
struct NoteSequence {
    std::vector<Integer> RelposIndexes;
    std::vector<Integer> RecordIndexes;
    std::vector<Integer> NeumePositions;
    std::vector<Integer> NoteIndexes;
    std::size_t size() const { return RelposIndexes.size(); }
    bool operator==(const NoteSequence&) const = default;
};

// A chant's melody as the steps from each note to the next, in reading order across
// neumes, syllables and records (see corpus/melodic_sequence.h): step s leads from note
// s to note s + 1 of the NoteSeq, whose arrays give that note's record and neume
// position (MelodicStepNote and the like there). Element s - 1 describes step s.
struct MelodicSequence {
    std::vector<Long> Steps;       // the step's symbol, 1..kMelodicStepCount
    std::vector<Long> NoteNeumes;  // per note: its neume's 1-based NeumeSeq position
    std::size_t size() const { return Steps.size(); }
    bool operator==(const MelodicSequence&) const = default;
};

// The clef of a chant's source at its first note: a c or f clef on line 1 (the lowest)
// to 4 of a four-line staff, with Flat for a clef that flats every b, and the staff
// position of that note (0 the bottom line, 1 the space above it, -1 the space below).
// Letter 0 when the source names no clef (chant files do not keep it).
struct SourceClefRecord {
    char Letter = 0;
    Integer Line = 0;
    bool Flat = false;
    Integer FirstNote = 0;
    bool Known() const { return Letter != 0; }
    bool operator==(const SourceClefRecord&) const = default;
};

// One loaded chant. The per-verse arrays run 0..V (element 0: records before the first verse).
// Mode, OfficePart and SourceClef come from a GABC source's header and first clef and
// stay empty for other files; chant files do not keep them.
struct ChantRecord {
    std::string FullName;
    std::string ShortName;
    std::string Mode;
    std::string OfficePart;
    SourceClefRecord SourceClef;
    std::vector<VerseRecord> VerseRecords;  // VerseRecords[i - 1] is record i
    NeumeSequence NeumeSeq;
    NoteSequence NoteSeq;
    MelodicSequence MelodySeq;
    std::vector<Long> VerseRecordCounts;
    std::vector<Integer> VerseRecordEnds;
    std::vector<Long> VerseNeumeCounts;
    std::vector<Long> VerseNeumeEnds;
    std::vector<Integer> VerseNoteCounts;
    std::vector<Integer> VerseNoteEnds;
    bool Derived = false;
    Integer VerseRecordCount() const { return static_cast<Integer>(VerseRecords.size()); }
    // V: the number of verses (records with NewVerse) once derived.
    int VerseCount() const {
        return VerseNeumeEnds.empty() ? 0 : static_cast<int>(VerseNeumeEnds.size()) - 1;
    }
    bool operator==(const ChantRecord&) const = default;
};

inline constexpr int kMaxNotesPerType = 10;
inline constexpr int kMaxNamedDetails = 15;
inline constexpr int kFirstGlyphSlot = -2;
inline constexpr int kLastGlyphSlot = 20;

// The neume catalogue. Every per-type table is indexed 0..TypeCount, entry 0 standing
// for the unknown type (TypeIndex 0): empty name, no notes, no glyphs, no details, so
// that a lookup with TypeIndex 0 is always in bounds.
struct NeumeCatalogue {
    Integer TypeCount = 0;
    std::string FontName;
    std::vector<std::string> Names;     // 0..n, Names[0] empty
    std::vector<NeumeRecord> Types;     // 0..n, Types[0] an empty template
    std::vector<Integer> DetailCounts;  // 0..n
    std::vector<std::array<std::string, kMaxNamedDetails + 1>> DetailNames;  // [i][0..15]
    std::vector<std::array<Integer, kLastGlyphSlot - kFirstGlyphSlot + 1>>
        GlyphSlots;  // [i][slot + 2]
    std::vector<std::array<std::array<Integer, kMaxNotesPerType + 1>, kMaxNamedDetails + 1>>
        DetailDigits;  // [i][j 1..15][k 1..10]

    // Glyphs[i][slot] of the data model; 0 for any index or slot out of range.
    Integer Glyph(int type, int slot) const;
    // True when type is 1..TypeCount.
    bool IsType(int type) const { return type >= 1 && type <= TypeCount; }
    // Names[type]; empty for an index out of range.
    const std::string& Name(int type) const;
    // The template's note count; 0 for an index out of range.
    int TemplateNoteCount(int type) const;
    // Named detail j (1..15) of a type; empty when out of range.
    const std::string& DetailName(int type, int j) const;

    // Makes the tables for n types, all zero or empty.
    void Resize(int n);
};

// The index into RelposCodes of a step of the given number of semitones between two
// notes of known pitch: =, .5+, .5-, +, -, and ++ or -- for a leap.
Integer RelposOf(int semitones);

// The degree of a pitch name (Letter) within its octave, c = 0 to b = 6, in either case;
// -1 for a note without a pitch name.
int PitchDegree(std::int32_t letter);

// RelposCodes and LengthCodes: constant lists, indexed from 0.
inline const std::array<std::string, 10> RelposCodes = {"?", "+",  "?+", "=",   "?-",
                                                        "-", "++", "--", ".5+", ".5-"};
inline const std::array<std::string, 3> LengthCodes = {"Normal", "Long", "Short"};

// The loaded chants with the selection.
struct Corpus {
    std::vector<ChantRecord> Chants;  // Chants[c - 1] is chant c
    int CurrentChant = 0;             // 1-based; 1 after every chant file load
    std::vector<bool> Selected;       // Selected[c - 1] for chant c
    int SelectedCount = 0;
    int ChantCount() const { return static_cast<int>(Chants.size()); }
    ChantRecord& Chant(int c) { return Chants.at(static_cast<std::size_t>(c - 1)); }
    const ChantRecord& Chant(int c) const { return Chants.at(static_cast<std::size_t>(c - 1)); }
    bool IsSelected(int c) const {
        return c >= 1 && c <= static_cast<int>(Selected.size()) &&
               Selected[static_cast<std::size_t>(c - 1)];
    }
};

}  // namespace tesselo::corpus
