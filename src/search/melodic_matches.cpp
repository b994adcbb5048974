/*
 * Translates alignments between melodic steps, notes and neumes. A step joins two neighbouring
 * notes, so N steps touch N + 1 notes, and most of the index arithmetic follows from that.
 * Positions are 1-based and 0 means none, both in the pairs and in the ranges. NotesOfNeumes
 * builds the table that NotesOfNeumePairsB reads.
 */
#include "search/melodic_matches.h"

#include <algorithm>
#include <vector>

#include "corpus/melodic_sequence.h"

namespace tesselo::search {
namespace {

// The neume of the note after step k of the side (k 0: the note the first step leaves).
std::int32_t NeumeAfter(const StepSide& side, std::int32_t k) {
    // With firstStep 10, k 0 gives note 11 and k 3 gives note 14. A note beyond the list yields 0,
    // which the caller treats as nothing to add.
    const std::size_t note = side.firstStep + static_cast<std::size_t>(k) + 1;
    if (k < 0 || note > side.noteNeumes.size()) {
        return 0;
    }
    return side.noteNeumes[note - 1];
}

}  // namespace

alignment::AlignmentPairs NeumePairsOfSteps(const alignment::AlignmentPairs& stepPairs, StepSide a,
                                            StepSide b) {
    std::int32_t firstA = 0;
    std::int32_t firstB = 0;
    for (const alignment::AlignedPair& p : stepPairs) {  // from the end back
        firstA = p.a > 0 ? p.a : firstA;
        firstB = p.b > 0 ? p.b : firstB;
    }
    std::vector<alignment::AlignedPair> forward;
    std::int32_t lastA = 0;
    std::int32_t lastB = 0;
    // Blanks a neume equal to the last one given on its side and drops a pair left empty. Neumes
    // 1, 1, 2 against 4, 5, 5 become (1, 4), (0, 5), (2, 0).
    const auto add = [&](std::int32_t x, std::int32_t y) {
        x = x != lastA ? x : 0;
        y = y != lastB ? y : 0;
        if (x == 0 && y == 0) {
            return;
        }
        lastA = x != 0 ? x : lastA;
        lastB = y != 0 ? y : lastB;
        forward.push_back({x, y});
    };
    // The note a step leaves is the one the step before it leads to, hence the subtraction of 1.
    add(firstA > 0 ? NeumeAfter(a, firstA - 1) : 0, firstB > 0 ? NeumeAfter(b, firstB - 1) : 0);
    for (auto p = stepPairs.rbegin(); p != stepPairs.rend(); ++p) {
        add(p->a > 0 ? NeumeAfter(a, p->a) : 0, p->b > 0 ? NeumeAfter(b, p->b) : 0);
    }
    return {forward.rbegin(), forward.rend()};
}

NoteRange NotesOfStepsB(const alignment::AlignmentPairs& stepPairs, std::size_t firstStep) {
    NoteRange range;
    for (const alignment::AlignedPair& p : stepPairs) {
        if (p.b > 0) {
            // Step n joins notes n and n + 1: with firstStep 10, steps 1 to 3 give notes 11 to 14.
            // Without steps on side B the range stays {0, 0}.
            const auto step = static_cast<std::int32_t>(firstStep) + p.b;
            range.first = range.first == 0 ? step : std::min(range.first, step);
            range.last = std::max(range.last, step + 1);
        }
    }
    return range;
}

std::vector<NoteRange> NotesOfNeumes(const corpus::ChantRecord& chant) {
    // The neumes and their notes counted in reading order, as the NeumeSeq and the
    // NoteSeq run; a neume without notes keeps an empty range.
    std::vector<NoteRange> neumeNotes(chant.NeumeSeq.size() + 1);
    std::size_t neume = 0;
    std::int32_t note = 0;
    for (const corpus::VerseRecord& record : chant.VerseRecords) {
        for (const corpus::NeumeRecord& n : record.Neumes) {
            if (++neume >= neumeNotes.size()) {
                return neumeNotes;  // a chant not derived
            }
            if (!n.Notes.empty()) {
                // Neumes with 2, 0 and 3 notes get {1, 2}, {0, 0} and {3, 5}.
                neumeNotes[neume] = {note + 1, note + static_cast<std::int32_t>(n.Notes.size())};
                note += static_cast<std::int32_t>(n.Notes.size());
            }
        }
    }
    return neumeNotes;
}

NoteRange NotesOfNeumePairsB(const alignment::AlignmentPairs& neumePairs,
                             const std::vector<NoteRange>& neumeNotes) {
    NoteRange range;
    for (const alignment::AlignedPair& pair : neumePairs) {
        const auto d = static_cast<std::size_t>(pair.b);
        const NoteRange of = pair.b > 0 && d < neumeNotes.size() ? neumeNotes[d] : NoteRange{};
        // Neumes without notes are passed over, as their 0 would otherwise spoil the minimum.
        if (of.first > 0) {
            range.first = range.first == 0 ? of.first : std::min(range.first, of.first);
            range.last = std::max(range.last, of.last);
        }
    }
    return range;
}

std::vector<bool> MelodicPhraseEnds(const corpus::ChantRecord& chant, bool matchPhrases) {
    const std::vector<corpus::Long>& steps = chant.MelodySeq.Steps;
    // Two extra entries: the unused 0 and N + 1 for the end of the chant. With four steps of which
    // the third is kStepPhrase, entries 3 and 5 are true.
    std::vector<bool> ends(steps.size() + 2, false);
    if (!matchPhrases) {
        return ends;
    }
    for (std::size_t p = 1; p <= steps.size(); ++p) {
        ends[p] = steps[p - 1] == corpus::kStepPhrase;
    }
    ends[steps.size() + 1] = true;
    return ends;
}

}  // namespace tesselo::search
