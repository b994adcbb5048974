#include "corpus/melodic_sequence.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "corpus/gabc_reader.h"
#include "corpus/relative_steps.h"

namespace tesselo::corpus {
namespace {

constexpr int kDegreeC = 0, kDegreeE = 2, kDegreeF = 3, kDegreeB = 6;

// Walks notes one by one and gives the symbol of the step into each note after the
// first; keeps the diatonic step of the last note with a pitch name.
class StepReader {
public:
    // The symbol of the step into the note; 0 for the first note.
    int Next(const NoteRecord& note) {
        const int degree = PitchDegree(note.Letter);
        const bool first = !started_;
        started_ = true;
        if (first) {
            Place(degree, -1);
            return 0;
        }
        const bool named = degree >= 0 && degree_ >= 0;
        const int from = step_;
        const int fromDegree = degree_;
        Place(degree, note.Relpos);
        switch (note.Relpos) {
            case kRelposSame:
                return kStepUnison;
            case kRelposUp:
                return SizedStep(2, 1);
            case kRelposDown:
                return SizedStep(2, -1);
            case kRelposUpSemitone:
                return SizedStep(1, 1);
            case kRelposDownSemitone:
                return SizedStep(1, -1);
            default:
                break;
        }
        if (!named) {
            switch (note.Relpos) {
                case kRelposUpLeap:
                    return kStepUpLeap;
                case kRelposDownLeap:
                    return kStepDownLeap;
                case kRelposUpUnsure:
                    return kStepUpUnsure;
                case kRelposDownUnsure:
                    return kStepDownUnsure;
                default:
                    return kStepUnknown;
            }
        }
        const int d = step_ - from;
        const int size = std::abs(d);
        if (size == 0) {
            return kStepUnison;
        }
        const int direction = d > 0 ? 1 : -1;
        const bool leap = note.Relpos == kRelposUpLeap || note.Relpos == kRelposDownLeap;
        if (size == 1 && leap) {
            // More than a tone between neighbouring names, with b the only flat: a ninth.
            return SizedStep(8, direction);
        }
        if (size == 1) {
            // The names tell e-f and b-c from the other seconds.
            const auto pair = [&](int x, int y) {
                return (fromDegree == x && degree_ == y) || (fromDegree == y && degree_ == x);
            };
            const bool semitone = pair(kDegreeE, kDegreeF) || pair(kDegreeB, kDegreeC);
            return SizedStep(semitone ? 1 : 2, direction);
        }
        return SizedStep(std::min(size + 1, 8), direction);
    }

private:
    void Place(int degree, int relpos) {
        if (degree < 0) {
            degree_ = -1;
            return;
        }
        step_ = degree_ < 0 ? 28 + degree : DiatonicStepFrom(step_, degree, relpos);
        degree_ = degree;
    }

    bool started_ = false;
    int degree_ = -1;  // of the last note; -1 without a pitch name
    int step_ = 0;     // the last named note's diatonic step
};

}  // namespace

int SizedStep(int size, int direction) { return direction > 0 ? 1 + size : 9 + size; }

int StepDirection(int symbol) {
    if (symbol >= 2 && symbol <= 9) {
        return 1;
    }
    if (symbol >= 10 && symbol <= 17) {
        return -1;
    }
    switch (symbol) {
        case kStepUpLeap:
        case kStepUpUnsure:
            return 1;
        case kStepDownLeap:
        case kStepDownUnsure:
            return -1;
        default:
            return 0;
    }
}

int StepSize(int symbol) {
    if (symbol == kStepUnison) {
        return 0;
    }
    if (symbol >= 2 && symbol <= 9) {
        return symbol - 1;
    }
    if (symbol >= 10 && symbol <= 17) {
        return symbol - 9;
    }
    return -1;
}

int StepSymbolOf(std::string_view name) {
    for (int k = 0; k < kMelodicStepCount; ++k) {
        if (kMelodicStepNames[static_cast<std::size_t>(k)] == name) {
            return k + 1;
        }
    }
    return 0;
}

MelodicSequence MelodicSequenceOf(const ChantRecord& chant) {
    MelodicSequence out;
    StepReader reader;
    Long note = 0;
    Long neumeIndex = 0;
    bool phraseOpened = false;  // a record that opens a phrase since the last note
    for (std::size_t r = 0; r < chant.VerseRecords.size(); ++r) {
        const VerseRecord& record = chant.VerseRecords[r];
        phraseOpened = phraseOpened || (r > 0 && record.NewPhrase);
        for (std::size_t l = 0; l < record.Neumes.size(); ++l) {
            ++neumeIndex;
            for (const NoteRecord& n : record.Neumes[l].Notes) {
                ++note;
                out.NoteNeumes.push_back(neumeIndex);
                const int symbol = reader.Next(n);
                if (note == 1) {
                    phraseOpened = false;
                    continue;
                }
                out.Steps.push_back(phraseOpened ? kStepPhrase : symbol);
                phraseOpened = false;
            }
        }
    }
    return out;
}

std::vector<std::int32_t> MelodicSteps(std::span<const NeumeRecord> neumes) {
    std::vector<std::int32_t> steps;
    StepReader reader;
    bool first = true;
    for (const NeumeRecord& neume : neumes) {
        for (const NoteRecord& n : neume.Notes) {
            const int symbol = reader.Next(n);
            if (!first) {
                steps.push_back(symbol);
            }
            first = false;
        }
    }
    return steps;
}

std::vector<std::int32_t> StepsOfGabcPitches(std::string_view notes, std::string_view clef,
                                             const NeumeCatalogue& catalogue) {
    const bool clefOk =
        (clef.size() == 2 && (clef[0] == 'c' || clef[0] == 'f') && clef[1] >= '1' &&
         clef[1] <= '5') ||
        (clef.size() == 3 && clef.substr(0, 2) == "cb" && clef[2] >= '1' && clef[2] <= '5');
    if (!clefOk) {
        throw std::invalid_argument("the clef \"" + std::string(clef) +
                                    "\" is none of c1 to c5, f1 to f5, cb1 to cb5");
    }
    // Only pitch letters and signs reach the GABC reader, so the text cannot be read
    // as anything but one group of notes.
    std::string group;
    for (const char c : notes) {
        if (c == ' ') {
            continue;
        }
        const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const bool letter = lower >= 'a' && lower <= 'm';
        const bool sign =
            (c == 'x' || c == 'y') && !group.empty() && group.back() >= 'a' && group.back() <= 'm';
        if (!letter && !sign) {
            throw std::invalid_argument(std::string("\"") + c +
                                        "\" is not a GABC pitch letter (a to m) or sign (x, y)");
        }
        group += sign ? c : lower;
    }
    const std::string text = "name:melody;\n%%\n(" + std::string(clef) + ") (" + group + ")\n";
    ChantRecord chant = ParseGabc(text, "melody", catalogue).chant;
    std::vector<std::int32_t> steps;
    for (const Long s : MelodicSequenceOf(chant).Steps) {
        steps.push_back(s);
    }
    return steps;
}

}  // namespace tesselo::corpus
