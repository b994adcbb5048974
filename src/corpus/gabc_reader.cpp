#include "corpus/gabc_reader.h"

#include <filesystem>
#include <limits>
#include <variant>

#include "common/text_decoding.h"
#include "corpus/gabc_shapes.h"

namespace tesselo::corpus {
namespace {

constexpr int kIntegerMax = std::numeric_limits<Integer>::max();

// The mark digit of a note in named details: 1 horizontal episema, 2 mora, 3 ictus.
int MarkDigit(const gabc::Note& note, bool withIctus) {
    if (note.moraCount > 0) {
        return 2;
    }
    if (note.horizontalEpisema) {
        return 1;
    }
    return (withIctus && note.verticalEpisema) ? 3 : 0;
}

// The details code of a neume's marks (see ParseGabc).
std::int32_t DetailsOf(const NeumeCatalogue& catalogue, int type,
                       const std::vector<gabc::Note>& notes, std::size_t first, std::size_t count) {
    const auto t = static_cast<std::size_t>(type);
    const int detailCount = catalogue.DetailCounts[t];
    for (const bool withIctus : {true, false}) {
        bool anyMark = false;
        for (std::size_t k = 0; k < count; ++k) {
            anyMark = anyMark || MarkDigit(notes[first + k], withIctus) != 0;
        }
        if (!anyMark) {
            continue;
        }
        for (int j = 1; j <= detailCount; ++j) {
            bool equal = true;
            for (std::size_t k = 0; k < count && equal; ++k) {
                const int digit =
                    k < static_cast<std::size_t>(kMaxNotesPerType)
                        ? catalogue.DetailDigits[t][static_cast<std::size_t>(j)][k + 1]
                        : 0;
                equal = digit == MarkDigit(notes[first + k], withIctus);
            }
            if (equal) {
                return j + 4;
            }
        }
    }
    bool allEpisema = count > 0;
    for (std::size_t k = 0; k < count; ++k) {
        allEpisema = allEpisema && notes[first + k].horizontalEpisema;
    }
    return allEpisema ? 3 : 0;
}

// Builds the verse records of a chant from the syllables of its score.
class ChantBuilder {
public:
    ChantBuilder(const NeumeCatalogue& catalogue, const std::string& fileName)
        : catalogue_(catalogue), typer_(catalogue), fileName_(fileName) {}

    void Add(const gabc::Syllable& syllable) {
        current_ = nullptr;
        if (!syllable.aboveText.empty()) {
            annotationLine_ = syllable.line;
            annotationColumn_ = syllable.column;
            if (!pendingAnnotation_.empty()) {
                pendingAnnotation_ += ' ';
            }
            pendingAnnotation_ += syllable.aboveText;
        }
        if (!syllable.label.empty()) {
            Open(syllable.label, syllable.verseSign, syllable);
        }
        for (const gabc::Element& element : syllable.elements) {
            if (const auto* bar = std::get_if<gabc::Bar>(&element)) {
                if (bar->kind == gabc::BarKind::Finalis) {
                    verseNext_ = true;
                    phraseNext_ = true;
                } else if (bar->kind == gabc::BarKind::Maior || bar->kind == gabc::BarKind::Minor) {
                    phraseNext_ = true;
                }
            } else if (const auto* neume = std::get_if<gabc::Neume>(&element)) {
                if (current_ == nullptr || verseNext_ || phraseNext_) {
                    Open(current_ == nullptr ? syllable.label : std::string(),
                         current_ == nullptr && syllable.verseSign, syllable);
                }
                AddNeume(*neume);
            }
        }
    }

    std::vector<VerseRecord> Take() { return std::move(records_); }
    // Text above the lines that no neume came after to carry it.
    void WarnOfLeftovers(std::vector<InputError>& warnings) const {
        if (!pendingAnnotation_.empty()) {
            warnings.push_back(gabc::ErrorAt(fileName_, annotationLine_, annotationColumn_,
                                             "the text above the lines \"" + pendingAnnotation_ +
                                                 "\" has no note after it and is left out"));
        }
    }
    int NoteCount() const { return notes_; }
    int NeumeCount() const { return neumes_; }

private:
    [[noreturn]] void Fail(int line, int column, const std::string& problem) const {
        throw gabc::ErrorAt(fileName_, line, column, problem);
    }

    void Open(const std::string& label, bool verseSign, const gabc::Syllable& at) {
        if (records_.size() >= static_cast<std::size_t>(kIntegerMax)) {
            Fail(at.line, at.column,
                 "the chant has more than " + std::to_string(kIntegerMax) + " verse records");
        }
        VerseRecord record;
        record.Index = static_cast<Integer>(records_.size() + 1);
        record.Label = label;
        record.NewVerse = verseNext_ || verseSign;
        record.NewPhrase = phraseNext_ || record.NewVerse;
        verseNext_ = false;
        phraseNext_ = false;
        if (!label.empty()) {
            // A syllable written without a blank before it goes on with the word of the
            // syllable before, unless a verse begins between them.
            if (lastLabelled_ < records_.size() && !at.wordStart && !record.NewVerse) {
                records_[lastLabelled_].WordEnd = false;
            }
            lastLabelled_ = records_.size();
        }
        records_.push_back(std::move(record));
        current_ = &records_.back();
    }

    void AddNeume(const gabc::Neume& neume) {
        for (const gabc::TypedPart& part : typer_.Split(neume.notes)) {
            const gabc::Note& head = neume.notes[part.first];
            if (part.typeIndex == 0) {
                Fail(head.line, head.column,
                     "the catalogue has no one-note neume type for this note");
            }
            if (current_->Neumes.size() >= static_cast<std::size_t>(kIntegerMax)) {
                Fail(head.line, head.column,
                     "a syllable has more than " + std::to_string(kIntegerMax) + " neumes");
            }
            if (notes_ + static_cast<int>(part.count) > kIntegerMax) {
                Fail(head.line, head.column,
                     "the chant has more than " + std::to_string(kIntegerMax) + " notes");
            }
            NeumeRecord record;
            record.Position = static_cast<Integer>(current_->Neumes.size() + 1);
            record.TypeIndex = static_cast<Integer>(part.typeIndex);
            record.MarkQ = part.markQ;
            record.MarkL = part.markL;
            record.DetailsKind = 0;
            record.Annotation = std::move(pendingAnnotation_);
            pendingAnnotation_.clear();
            record.Details =
                DetailsOf(catalogue_, part.typeIndex, neume.notes, part.first, part.count);
            for (std::size_t k = 0; k < part.count; ++k) {
                const gabc::Note& note = neume.notes[part.first + k];
                NoteRecord out;
                out.Index = static_cast<Integer>(k + 1);
                out.Relpos =
                    hasPrevious_ ? RelposOf(note.semitone - previousSemitone_) : Integer{0};
                out.Length =
                    (note.moraCount > 0 || note.horizontalEpisema) ? Integer{1} : Integer{0};
                out.Letter = static_cast<unsigned char>(note.pitchName);
                record.Notes.push_back(out);
                previousSemitone_ = note.semitone;
                hasPrevious_ = true;
            }
            notes_ += static_cast<int>(part.count);
            ++neumes_;
            current_->Neumes.push_back(std::move(record));
        }
    }

    const NeumeCatalogue& catalogue_;
    gabc::NeumeTyper typer_;
    const std::string& fileName_;
    std::vector<VerseRecord> records_;
    VerseRecord* current_ = nullptr;
    std::size_t lastLabelled_ = static_cast<std::size_t>(-1);  // the last record with a label
    std::string pendingAnnotation_;  // text above the lines, for the next neume
    int annotationLine_ = 0;
    int annotationColumn_ = 0;
    bool verseNext_ = true;
    bool phraseNext_ = true;
    bool hasPrevious_ = false;
    int previousSemitone_ = 0;
    int notes_ = 0;
    int neumes_ = 0;
};

// The clef in force at the score's first note and where that note stands under it;
// none when that clef stands on a fifth line, or when the score changes to a clef on
// another line or of another letter (one clef cannot draw it as written). Without
// notes, the first clef.
SourceClefRecord SourceClefOf(const gabc::Score& score) {
    const gabc::Clef* clef = nullptr;
    const gabc::Note* first = nullptr;
    for (const gabc::Syllable& syllable : score.syllables) {
        for (const gabc::Element& element : syllable.elements) {
            if (const auto* c = std::get_if<gabc::Clef>(&element)) {
                if (clef != nullptr && first != nullptr &&
                    (c->letter != clef->letter || c->staffLine != clef->staffLine)) {
                    return {};
                }
                if (first == nullptr) {
                    clef = c;
                }
            } else if (const auto* neume = std::get_if<gabc::Neume>(&element);
                       neume != nullptr && !neume->notes.empty() && clef != nullptr &&
                       first == nullptr) {
                first = &neume->notes.front();
            }
        }
    }
    if (clef == nullptr || clef->staffLine < 1 || clef->staffLine > 4) {
        return {};
    }
    // The staff letters d, f, h and j are the four lines from the bottom; p follows n.
    const int position =
        first == nullptr ? 0 : (first->position == 'p' ? 'o' : first->position) - 'd';
    return {clef->letter, static_cast<Integer>(clef->staffLine), clef->flat,
            static_cast<Integer>(position)};
}

std::string FileStem(const std::string& fileName) {
    return std::filesystem::path(fileName).stem().string();
}

// ASCII letters for a code point: accents dropped, ligatures spelt out, others none.
std::string AsciiLetters(char32_t cp) {
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9')) {
        return std::string(1, static_cast<char>(cp));
    }
    if (cp >= 0xC0 && cp <= 0xFF) {
        // U+00C0 .. U+00FF, "" for the signs among them.
        static const char* const kLatin1[64] = {
            "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
            "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "ss",
            "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
            "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};
        return kLatin1[cp - 0xC0];
    }
    switch (cp) {
        case 0x152:
            return "OE";
        case 0x153:
            return "oe";
        case 0x1FC:
            return "AE";
        case 0x1FD:
            return "ae";
        default:
            return {};
    }
}

}  // namespace

std::string GabcFullName(std::string_view name, std::string_view officePart,
                         std::string_view mode) {
    std::string out(name);
    std::string extra(officePart);
    if (!mode.empty()) {
        if (!extra.empty()) {
            extra += ", ";
        }
        extra += "mode ";
        extra += mode;
    }
    if (!extra.empty()) {
        out += out.empty() ? "(" : " (";
        out += extra + ")";
    }
    return out;
}

std::string GabcShortName(std::string_view name, std::string_view officePart) {
    std::string prefix;
    for (const char32_t cp : ToCodePoints(officePart)) {
        for (const char c : AsciiLetters(cp)) {
            prefix += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    std::vector<std::string> words(1);
    for (const char32_t cp : ToCodePoints(name)) {
        const std::string letters = AsciiLetters(cp);
        if (letters.empty()) {
            if (!words.back().empty()) {
                words.emplace_back();
            }
            continue;
        }
        words.back() += letters;
    }
    std::string out = prefix;
    int taken = 0;
    for (std::string& word : words) {
        if (word.empty() || taken == 2) {
            continue;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            const char c = word[i];
            if (i == 0) {
                out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            } else {
                out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
        }
        ++taken;
    }
    return out.empty() ? "chant" : out;
}

void MakeShortNamesUnique(std::vector<ChantRecord>& chants, std::set<std::string>& taken) {
    for (ChantRecord& chant : chants) {
        std::string name = chant.ShortName;
        for (int n = 2; taken.count(name) != 0; ++n) {
            name = chant.ShortName + std::to_string(n);
        }
        chant.ShortName = name;
        taken.insert(name);
    }
}

GabcChant ParseGabc(std::string_view text, const std::string& fileName,
                    const NeumeCatalogue& catalogue) {
    const gabc::Score score = gabc::ParseScore(text, fileName);
    ChantBuilder builder(catalogue, fileName);
    for (const gabc::Syllable& syllable : score.syllables) {
        builder.Add(syllable);
    }
    GabcChant out;
    out.chant.VerseRecords = builder.Take();
    if (out.chant.VerseRecords.empty()) {
        throw gabc::ErrorAt(fileName, 1, 1, "the chant has no syllables with notes or text");
    }
    std::string name = score.Header("name");
    if (name.empty()) {
        name = FileStem(fileName);
    }
    const std::string officePart = score.Header("office-part");
    out.chant.Mode = score.Header("mode");
    out.chant.OfficePart = officePart;
    out.chant.SourceClef = SourceClefOf(score);
    out.chant.FullName = GabcFullName(name, officePart, out.chant.Mode);
    out.chant.ShortName = GabcShortName(name, officePart);
    out.chant.Derived = false;
    out.pitchCount = score.pitchCount;
    out.writtenNotes = score.noteCount;
    out.noteCount = builder.NoteCount();
    out.neumeCount = builder.NeumeCount();
    out.warnings = score.warnings;
    builder.WarnOfLeftovers(out.warnings);
    return out;
}

GabcChant ReadGabcFile(const std::string& path, const NeumeCatalogue& catalogue) {
    std::string bytes;
    std::string problem;
    if (!ReadFileBytes(path, bytes, problem)) {
        throw InputError(path, 0, InputError::Unit::WholeFile, 0, problem);
    }
    return ParseGabc(DecodeFileText(bytes), path, catalogue);
}

}  // namespace tesselo::corpus
