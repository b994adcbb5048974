#include "corpus/chant_pitches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "corpus/relative_steps.h"

namespace tesselo::corpus {
namespace {

constexpr std::array<int, 7> kSemitones = {0, 2, 4, 5, 7, 9, 11};
constexpr int kLowestStep = 7;    // C1
constexpr int kHighestStep = 55;  // C8
constexpr int kMismatch = 1000;   // a step that disagrees with the relative position

// Whether a step of d semitones fits the relative-position index.
bool Fits(int relpos, int d) {
    switch (relpos) {
        case 1:
            return d == 2;
        case 2:
            return d > 0;
        case 3:
            return d == 0;
        case 4:
            return d < 0;
        case 5:
            return d == -2;
        case 6:
            return d > 2;
        case 7:
            return d < -2;
        case 8:
            return d == 1;
        case 9:
            return d == -1;
        default:
            return true;
    }
}

struct Candidate {
    NotePitch pitch;
    int cost = 0;
    int from = -1;
};

}  // namespace

int NotePitch::Semitone() const {
    return (step / 7 + 1) * 12 + kSemitones[static_cast<std::size_t>(step % 7)] + alteration;
}

ChantPitches PitchesOf(const ChantRecord& chant) {
    std::vector<const NoteRecord*> notes;
    for (const VerseRecord& record : chant.VerseRecords) {
        for (const NeumeRecord& neume : record.Neumes) {
            for (const NoteRecord& note : neume.Notes) {
                notes.push_back(&note);
            }
        }
    }
    ChantPitches out;
    if (notes.empty()) {
        return out;
    }
    // A shortest path through the candidate pitches of each note.
    std::vector<std::vector<Candidate>> layers;
    layers.reserve(notes.size());
    NotePitch guessed;  // the running pitch of notes without a name
    for (std::size_t n = 0; n < notes.size(); ++n) {
        const NoteRecord& note = *notes[n];
        const int degree = PitchDegree(note.Letter);
        std::vector<Candidate> layer;
        if (degree < 0) {
            ++out.unnamed;
            // One candidate per pitch of the layer before: the guessed step from it.
            if (n == 0) {
                layer.push_back({NotePitch{33, 0, false}, 0, -1});
            } else {
                const std::vector<Candidate>& before = layers.back();
                for (std::size_t b = 0; b < before.size(); ++b) {
                    NotePitch p = before[b].pitch;
                    p.step = std::clamp(p.step + GuessedDiatonicSteps(note.Relpos), kLowestStep,
                                        kHighestStep);
                    p.alteration = 0;
                    p.named = false;
                    layer.push_back({p, before[b].cost, static_cast<int>(b)});
                }
            }
            layers.push_back(std::move(layer));
            continue;
        }
        for (int step = kLowestStep + degree; step <= kHighestStep; step += 7) {
            for (const int alteration : {0, -1, 1}) {
                Candidate c{NotePitch{step, alteration, true}, std::numeric_limits<int>::max(), -1};
                // A flat b or e is the usual alteration; any other one is taken only when
                // the relative positions ask for it.
                const bool usualFlat = alteration == -1 && (degree == 6 || degree == 2);
                const int own = alteration == 0 ? 0 : usualFlat ? 1 : 3;
                if (n == 0) {
                    c.cost = own;
                } else {
                    const std::vector<Candidate>& before = layers.back();
                    for (std::size_t b = 0; b < before.size(); ++b) {
                        const NotePitch& p = before[b].pitch;
                        const int d = c.pitch.Semitone() - p.Semitone();
                        const int cost = before[b].cost + own + std::abs(step - p.step) +
                                         (Fits(note.Relpos, d) ? 0 : kMismatch);
                        if (cost < c.cost) {
                            c.cost = cost;
                            c.from = static_cast<int>(b);
                        }
                    }
                }
                layer.push_back(c);
            }
        }
        layers.push_back(std::move(layer));
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < layers.back().size(); ++k) {
        if (layers.back()[k].cost < layers.back()[best].cost) {
            best = k;
        }
    }
    out.notes.resize(notes.size());
    for (std::size_t n = notes.size(); n-- > 0;) {
        const Candidate& c = layers[n][best];
        out.notes[n] = c.pitch;
        best = c.from < 0 ? 0 : static_cast<std::size_t>(c.from);
    }
    // An alteration the steps leave open (a leap to or from the note) follows the last
    // note of that pitch, as an accidental holds.
    std::array<int, kHighestStep + 1> lastAlteration{};
    for (std::size_t n = 0; n < notes.size(); ++n) {
        NotePitch& p = out.notes[n];
        const auto at = static_cast<std::size_t>(p.step);
        const int wanted = lastAlteration[at];
        if (p.named && p.alteration != wanted) {
            NotePitch q = p;
            q.alteration = wanted;
            const bool fitsBefore =
                n == 0 || Fits(notes[n]->Relpos, q.Semitone() - out.notes[n - 1].Semitone());
            const bool fitsAfter =
                n + 1 == notes.size() ||
                Fits(notes[n + 1]->Relpos, out.notes[n + 1].Semitone() - q.Semitone());
            if (fitsBefore && fitsAfter) {
                p = q;
            }
        }
        lastAlteration[at] = p.alteration;
    }
    // Octaves so that the middle of the range is nearest to A4 (step 33).
    int low = out.notes.front().step;
    int high = low;
    for (const NotePitch& p : out.notes) {
        low = std::min(low, p.step);
        high = std::max(high, p.step);
    }
    const int middle = (low + high) / 2;
    const int shift = static_cast<int>(std::lround((33.0 - middle) / 7.0)) * 7;
    for (NotePitch& p : out.notes) {
        p.step += shift;
    }
    return out;
}

std::string UnnamedNotesNote(const ChantPitches& pitches) {
    if (pitches.unnamed == 0) {
        return {};
    }
    return std::to_string(pitches.unnamed) +
           " notes without a pitch name (their pitches follow the relative positions)";
}

}  // namespace tesselo::corpus
