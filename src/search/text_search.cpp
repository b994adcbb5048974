#include "search/text_search.h"

#include <string>

#include "common/text_folding.h"

namespace tesselo::search {
namespace {

// A record with a label: its folded text, whether a word starts and ends with it, and
// its notes.
struct Syllable {
    std::string folded;
    bool wordStart = false;
    bool wordEnd = false;
    NoteRange notes;
};

std::vector<Syllable> SyllablesOf(const corpus::ChantRecord& chant) {
    std::vector<Syllable> syllables;
    std::int32_t note = 0;
    bool wordEnded = true;
    for (const corpus::VerseRecord& record : chant.VerseRecords) {
        std::int32_t notes = 0;
        for (const corpus::NeumeRecord& neume : record.Neumes) {
            notes += static_cast<std::int32_t>(neume.Notes.size());
        }
        std::string folded = FoldedWord(record.Label);
        if (!folded.empty()) {
            syllables.push_back({std::move(folded), wordEnded, record.WordEnd, {note + 1, note}});
            wordEnded = record.WordEnd;
        }
        note += notes;
        if (!syllables.empty()) {
            syllables.back().notes.last = note;  // notes of unlabelled records go with it
        }
    }
    return syllables;
}

}  // namespace

std::vector<std::string> SearchWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t blank = std::min(text.find(' ', from), text.size());
        std::string word = FoldedWord(text.substr(from, blank - from));
        if (!word.empty()) {
            words.push_back(std::move(word));
        }
        from = blank + 1;
    }
    return words;
}

std::vector<NoteRange> NotesUnderWords(const corpus::ChantRecord& chant,
                                       const std::vector<std::string>& words) {
    std::vector<NoteRange> found;
    std::string wanted;
    for (const std::string& word : words) {
        wanted += word;
    }
    if (wanted.empty()) {
        return found;
    }
    // The words are matched as one run of letters over syllables that begin and end a
    // word, so that a chant file, which keeps no word ends, still joins its syllables.
    const std::vector<Syllable> syllables = SyllablesOf(chant);
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        if (!syllables[i].wordStart) {
            continue;
        }
        std::string run;
        for (std::size_t j = i; j < syllables.size() && run.size() < wanted.size(); ++j) {
            run += syllables[j].folded;
            if (run == wanted && syllables[j].wordEnd) {
                found.push_back({syllables[i].notes.first, syllables[j].notes.last});
            }
        }
    }
    return found;
}

}  // namespace tesselo::search
