#pragma once

#include <string_view>
#include <vector>

#include "corpus/records.h"
#include "search/melodic_matches.h"

namespace tesselo::search {

// The words of a search text, each folded (case, accents and punctuation aside);
// blanks separate them.
std::vector<std::string> SearchWords(std::string_view text);

// Where the words stand in a chant: every run of its syllables (record labels folded
// as SearchWords folds) that starts a word, ends one (WordEnd) and spells the words,
// as the notes of the records that hold them (1-based in the NoteSeq, the records
// without a label included), in reading order. A chant file keeps no word ends (every
// record ends one), so there any run of syllables that spells the words is found.
// Empty when words is empty.
std::vector<NoteRange> NotesUnderWords(const corpus::ChantRecord& chant,
                                       const std::vector<std::string>& words);

}  // namespace tesselo::search
