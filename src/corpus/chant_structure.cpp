#include "corpus/chant_structure.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "corpus/melodic_sequence.h"

namespace tesselo::corpus {
namespace {

// One verse's counts while the records are walked.
struct Tally {
    Long records = 0;
    Long neumes = 0;
    Integer notes = 0;
};

}  // namespace

void BuildChantStructure(ChantRecord& chant) {
    const std::vector<VerseRecord>& records = chant.VerseRecords;
    const int r = static_cast<int>(records.size());

    // 1. Per-verse counts. Element 0 holds the records before the first that opens a
    // verse: nothing when the first record opens one, the whole chant when none does.
    std::size_t verses = 0;
    std::size_t neumeTotal = 0;
    std::size_t noteTotal = 0;
    for (const VerseRecord& record : records) {
        verses += record.NewVerse ? 1 : 0;
        neumeTotal += record.Neumes.size();
        for (const NeumeRecord& neume : record.Neumes) {
            noteTotal += neume.Notes.size();
        }
    }
    chant.VerseRecordCounts.assign(verses + 1, 0);
    chant.VerseNeumeCounts.assign(verses + 1, 0);
    chant.VerseNoteCounts.assign(verses + 1, 0);
    std::size_t v = 0;
    int first = 1;  // the first record of verse v
    Tally tally;
    const auto close = [&](int recordCount) {
        chant.VerseRecordCounts[v] = recordCount;
        chant.VerseNeumeCounts[v] = tally.neumes;
        chant.VerseNoteCounts[v] = tally.notes;
    };
    for (int h = 1; h <= r; ++h) {
        const VerseRecord& record = records[static_cast<std::size_t>(h - 1)];
        if (record.NewVerse) {
            close(h - first);
            tally = Tally{};
            first = h;
            ++v;
        }
        tally.neumes += record.NeumeCount();
        for (const NeumeRecord& neume : record.Neumes) {
            tally.notes = static_cast<Integer>(tally.notes + neume.NoteCount());
        }
    }
    close(r - first + 1);

    // 2. Running totals over verses 1..V; element 0 of the counts never enters them.
    chant.VerseRecordEnds.assign(verses + 1, 0);
    chant.VerseNeumeEnds.assign(verses + 1, 0);
    chant.VerseNoteEnds.assign(verses + 1, 0);
    for (std::size_t w = 1; w <= verses; ++w) {
        chant.VerseRecordEnds[w] =
            static_cast<Integer>(chant.VerseRecordEnds[w - 1] + chant.VerseRecordCounts[w]);
        chant.VerseNeumeEnds[w] = chant.VerseNeumeEnds[w - 1] + chant.VerseNeumeCounts[w];
        chant.VerseNoteEnds[w] =
            static_cast<Integer>(chant.VerseNoteEnds[w - 1] + chant.VerseNoteCounts[w]);
    }

    // 3 and 4. The neumes and notes in reading order, each note right after its neume.
    NeumeSequence neumes;
    NoteSequence notes;
    neumes.TypeIndexes.reserve(neumeTotal);
    neumes.RecordIndexes.reserve(neumeTotal);
    neumes.Positions.reserve(neumeTotal);
    notes.RelposIndexes.reserve(noteTotal);
    notes.RecordIndexes.reserve(noteTotal);
    notes.NeumePositions.reserve(noteTotal);
    notes.NoteIndexes.reserve(noteTotal);
    for (int h = 1; h <= r; ++h) {
        const VerseRecord& record = records[static_cast<std::size_t>(h - 1)];
        const auto recordIndex = static_cast<Integer>(h);
        for (std::size_t l = 0; l < record.Neumes.size(); ++l) {
            const NeumeRecord& neume = record.Neumes[l];
            const auto position = static_cast<Integer>(l + 1);
            neumes.TypeIndexes.push_back(neume.TypeIndex);
            neumes.RecordIndexes.push_back(recordIndex);
            neumes.Positions.push_back(position);
            for (std::size_t k = 0; k < neume.Notes.size(); ++k) {
                notes.RelposIndexes.push_back(neume.Notes[k].Relpos);
                notes.RecordIndexes.push_back(recordIndex);
                notes.NeumePositions.push_back(position);
                notes.NoteIndexes.push_back(static_cast<Integer>(k + 1));
            }
        }
    }
    chant.NeumeSeq = std::move(neumes);
    chant.NoteSeq = std::move(notes);
    // The melodic sequence is built only when asked for (BuildMelodicSequences); one
    // of the records as they were would no longer fit.
    chant.MelodySeq = {};
}

namespace {

// Calls work(from, to) on blocks of the chants, on several threads when there are many.
template <typename Work>
void ForBlocksOfChants(std::span<ChantRecord> chants, const Work& work) {
    // Each thread takes a block of at least this many chants.
    constexpr std::size_t kChantsPerThread = 512;
    const std::size_t threads = std::min<std::size_t>(
        {std::max(1U, std::thread::hardware_concurrency()), 8, chants.size() / kChantsPerThread});
    if (threads <= 1) {
        work(0, chants.size());
        return;
    }
    std::vector<std::jthread> pool;
    for (std::size_t t = 0; t < threads; ++t) {
        pool.emplace_back(work, t * chants.size() / threads, (t + 1) * chants.size() / threads);
    }
}

}  // namespace

void BuildChantStructures(std::span<ChantRecord> chants) {
    ForBlocksOfChants(chants, [chants](std::size_t from, std::size_t to) {
        for (std::size_t c = from; c < to; ++c) {
            if (!chants[c].Derived) {
                BuildChantStructure(chants[c]);
                chants[c].Derived = true;
            }
        }
    });
}

bool HasMelodicSequence(const ChantRecord& chant) {
    return chant.Derived && chant.MelodySeq.NoteNeumes.size() == chant.NoteSeq.size();
}

void BuildMelodicSequences(std::span<ChantRecord> chants) {
    ForBlocksOfChants(chants, [chants](std::size_t from, std::size_t to) {
        for (std::size_t c = from; c < to; ++c) {
            if (chants[c].Derived && !HasMelodicSequence(chants[c])) {
                chants[c].MelodySeq = MelodicSequenceOf(chants[c]);
            }
        }
    });
}

}  // namespace tesselo::corpus
