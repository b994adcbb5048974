#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/input_error.h"

// The GABC text of a chant read into a score: header fields, syllables with their
// label text, and per syllable the neumes, bars and clefs of its note group, every
// note with its pitch under the clef and accidentals in force. No catalogue is
// involved at this stage.
namespace tesselo::corpus::gabc {

// The error of a GABC file at a place in it, counted in lines and characters.
InputError ErrorAt(const std::string& file, int line, int column, std::string problem);

enum class NoteShape {
    Punctum,
    Virga,         // v
    VirgaReversa,  // V
    Quilisma,      // w, W
    Oriscus,       // o, O
    Stropha,       // s
    Inclinatum,    // capital pitch letter
    Cavum,         // r
    Quadratum,     // q, R
};

enum class Liquescence {
    None,
    Deminutus,   // ~
    Ascending,   // <
    Descending,  // >
};

struct Note {
    char position = 'a';   // staff letter, 'a' to 'p' ('o' is not a position)
    char pitchName = 'c';  // the note's name under the clef, 'a' to 'g'
    int semitone = 0;      // pitch in semitones with accidentals; only differences count
    NoteShape shape = NoteShape::Punctum;
    Liquescence liquescence = Liquescence::None;
    bool initioDebilis = false;      // "-" before the pitch
    bool horizontalEpisema = false;  // "_"
    bool verticalEpisema = false;    // "'"
    int moraCount = 0;               // "." or ".."
    bool glyphBreakBefore = false;   // "!" or "@" between this note and the one before
    bool repeated = false;           // the second or third note of "vv", "vvv", "ss", "sss"
    bool fused = false;              // written inside "@[...]" or joined to the note before by "@"
    int line = 0;
    int column = 0;
};

// Notes written together, up to a space, "/", a bar, a clef or the end of the group.
struct Neume {
    std::vector<Note> notes;
};

enum class BarKind {
    Virgula,  // ` and ^
    Minima,   // ,
    Minor,    // ; and ;1 to ;8
    Maior,    // :
    Finalis,  // ::
};

struct Bar {
    BarKind kind = BarKind::Minima;
};

struct Clef {
    char letter = 'c';  // 'c' or 'f'
    int staffLine = 4;  // 1 (lowest) to 5
    bool flat = false;  // "cb3": the b is flat throughout
};

using Element = std::variant<Neume, Bar, Clef>;

struct Syllable {
    std::string text;        // as written, markup included
    std::string label;       // markup removed, blanks collapsed and trimmed
    bool verseSign = false;  // the text holds a verse sign V/
    bool wordStart = false;  // a blank stands in the text: the word before has ended
    std::string aboveText;   // text above the lines, <alt>...</alt> or [alt:...], blanks collapsed
    std::vector<Element> elements;
    int line = 0;  // where the text (or, without text, the note group) starts
    int column = 0;
};

struct Score {
    std::vector<std::pair<std::string, std::string>> header;  // in file order
    std::vector<Syllable> syllables;
    int pitchCount = 0;  // pitch letters written as notes (accidentals, custodes, clefs excluded)
    int noteCount = 0;   // notes made, repetitions of "vv" and "ss" included
    // What the reading left out or guessed, each at its place in the file (Unit::Column).
    std::vector<InputError> warnings;

    // The first header field of that name, trimmed; empty when absent.
    std::string Header(std::string_view name) const;
};

// Reads the decoded (UTF-8) text of a GABC file: header lines "name:value;" up to a
// line "%%", then the body of syllables "text(notes)". A body stored as a GregoBase
// JSON list of ["gabc", text] parts is unpacked first; positions then count within
// the unpacked GABC text. Line ends are "\n", "\r\n" or a lone "\r". Comments ("%" to
// the line end) are skipped wherever they stand; verbatim and markup text (<v>...</v>,
// <alt>...</alt>, other tags) never opens or closes a note group. A stray "(" inside a
// note group, a group never closed (it ends at its line end), an attribute "[" never
// closed and a sign that cannot be read are warnings in Score::warnings; the notes
// around them are kept. Throws InputError (counting columns in characters) for a
// missing "%%" line or a JSON body that cannot be read.
Score ParseScore(std::string_view text, const std::string& fileName);

// The label of a syllable text: tags such as <i> and <sp> removed (the contents of
// <v> and <alt> with them), <sp> ligatures written out (ae, oe with or without the
// acute), braces and [translations] removed, blanks and "~" collapsed to one blank,
// trimmed. verseSign is set when the text holds <sp>V/</sp> or the sign U+2123.
std::string CleanSyllableText(std::string_view text, bool* verseSign = nullptr);

}  // namespace tesselo::corpus::gabc
