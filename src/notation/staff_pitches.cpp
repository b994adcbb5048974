#include "notation/staff_pitches.h"

#include "corpus/relative_steps.h"

namespace tesselo::notation {
namespace {

constexpr int kDegreeB = 6;

// Relative-position indexes (corpus::RelposCodes).
constexpr int kUp = corpus::kRelposUp;
constexpr int kDown = corpus::kRelposDown;
constexpr int kUpSemitone = corpus::kRelposUpSemitone;
constexpr int kDownSemitone = corpus::kRelposDownSemitone;

// Whether the step of relpos between a b and its neighbour of degree other, either
// way, makes the b flat: 1 flat, 0 natural, -1 unknown.
int FlatFromStep(int other, int relpos) {
    const bool semitone = relpos == kUpSemitone || relpos == kDownSemitone;
    const bool tone = relpos == kUp || relpos == kDown;
    if (!semitone && !tone) {
        return -1;
    }
    if (other == 5) {  // a: a semitone to or from the b makes it flat
        return semitone ? 1 : 0;
    }
    if (other == 0) {  // c: a whole tone makes it flat
        return tone ? 1 : 0;
    }
    return -1;
}

struct FlatNote {
    int degree;
    int relpos;
    int record;
};

}  // namespace

bool HasPitches(const corpus::ChantRecord& chant) {
    bool any = false;
    for (const corpus::VerseRecord& record : chant.VerseRecords) {
        for (const corpus::NeumeRecord& neume : record.Neumes) {
            for (const corpus::NoteRecord& note : neume.Notes) {
                if (corpus::PitchDegree(note.Letter) < 0) {
                    return false;
                }
                any = true;
            }
        }
    }
    return any;
}

std::vector<PitchedNote> ChantPitches(const corpus::ChantRecord& chant) {
    std::vector<PitchedNote> out;
    if (!HasPitches(chant)) {
        return out;
    }
    std::vector<FlatNote> notes;
    for (std::size_t r = 0; r < chant.VerseRecords.size(); ++r) {
        for (const corpus::NeumeRecord& neume : chant.VerseRecords[r].Neumes) {
            for (const corpus::NoteRecord& note : neume.Notes) {
                const int degree = corpus::PitchDegree(note.Letter);
                const int step =
                    out.empty() ? 28 + degree
                                : corpus::DiatonicStepFrom(out.back().step, degree, note.Relpos);
                out.push_back({step, false});
                notes.push_back({degree, note.Relpos, static_cast<int>(r)});
            }
        }
    }
    int lastState = 0;
    int lastRecord = -1;
    for (std::size_t k = 0; k < notes.size(); ++k) {
        if (notes[k].degree != kDegreeB) {
            continue;
        }
        int state = -1;
        if (k > 0) {
            state = FlatFromStep(notes[k - 1].degree, notes[k].relpos);
        }
        if (state < 0 && k + 1 < notes.size()) {
            state = FlatFromStep(notes[k + 1].degree, notes[k + 1].relpos);
        }
        if (state < 0) {
            state = (lastRecord == notes[k].record) ? lastState : 0;
        }
        out[k].flat = state == 1;
        lastState = state;
        lastRecord = notes[k].record;
    }
    return out;
}

}  // namespace tesselo::notation
