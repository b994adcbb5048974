#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/gabc_score.h"
#include "corpus/records.h"

namespace tesselo::corpus {

// One chant read from a GABC file, with the counts that tell whether every note was kept.
struct GabcChant {
    ChantRecord chant;     // Derived false; ShortName not yet made unique
    int pitchCount = 0;    // pitch letters written as notes in the GABC body
    int writtenNotes = 0;  // notes written, the repeated heads of "vv", "vvv", "ss", "sss" included
    int noteCount = 0;     // notes in the chant
    int neumeCount = 0;
    std::vector<InputError> warnings;  // what the reading left out, at its place (gabc::Score)
};

// Turns GABC text (decoded, UTF-8) into one chant over the catalogue:
// - FullName "name (office-part, mode M)" from the header (the parts present; the file
//   name without folder and extension when there is no name); ShortName GabcShortName;
//   Mode and OfficePart the header fields as written; SourceClef the clef in force at
//   the first note, with that note's staff position (none when it stands on a fifth
//   line, or when a clef of another letter or line follows).
// - Each syllable with notes or text becomes a verse record labelled with its text
//   (CleanSyllableText); a syllable with neither (a lone bar or clef) becomes none.
//   When a ":", ";" or "::" bar stands inside a syllable's notes, the notes after it go
//   to a new record with an empty label, so the phrase mark falls where the bar is.
//   A labelled record's WordEnd is false when the next syllable with a label follows
//   without a blank before it (the same word goes on) and opens no verse.
// - NewVerse on the first record, on the record after a "::" bar and on a record whose
//   text holds the verse sign V/; NewPhrase on every record with NewVerse and on the
//   record after a ":" or ";" bar. Quarter bars "," and virgulae open no phrase.
// - Each neume becomes one NeumeRecord per part that gabc::NeumeTyper gives it; notes
//   fused with "@" or "@[...]" are one neume. Text above the lines (<alt>, [alt:]) is
//   the Annotation of the first neume of its syllable (of the next neume when the
//   syllable has none).
// - Each note: Relpos from the pitch step (in semitones, clef changes and flats applied)
//   to the note before it in the chant: "?" for the first note, "=" same pitch, ".5+" /
//   ".5-" a semitone, "+" / "-" a whole tone, "++" / "--" more; Length Long for a
//   punctum mora or a horizontal episema, else Normal; Letter the note's pitch name
//   under the clef, 'a' to 'g' (a b flat is 'b').
// - Details: the catalogue's named detail whose digits equal the neume's marks (per
//   note 1 horizontal episema, 2 punctum mora, 3 vertical episema, the mora winning);
//   failing that the same with the vertical episemas left out; failing that the letter
//   "e" when every note has a horizontal episema; else none. DetailsKind is 0.
// Throws InputError (counting columns): the GABC cannot be read, the chant would have
// no verse record, or it passes the Integer limits of the chant records.
GabcChant ParseGabc(std::string_view text, const std::string& fileName,
                    const NeumeCatalogue& catalogue);

// Reads and decodes a GABC file (UTF-8, else Windows-1252) and parses it. Throws
// InputError, for the whole file when it cannot be read.
GabcChant ReadGabcFile(const std::string& path, const NeumeCatalogue& catalogue);

// "name (office-part, mode M)", leaving out the parts that are empty.
std::string GabcFullName(std::string_view name, std::string_view officePart, std::string_view mode);

// A short name without blanks from ASCII letters and digits only, so that it can stand
// in labels and in R names: the office part in lower case and the first two words of
// the name capitalised, accents dropped ("ofBeatiQui"); "chant" when nothing is left.
std::string GabcShortName(std::string_view name, std::string_view officePart);

// Makes every ShortName differ from the names in taken and from the chants before it
// by appending 2, 3, ... to a name already used; adds the names to taken.
void MakeShortNamesUnique(std::vector<ChantRecord>& chants, std::set<std::string>& taken);

}  // namespace tesselo::corpus
