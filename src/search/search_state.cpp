#include "search/search_state.h"

#include <algorithm>

namespace tesselo::search {

const MatchedNeume* SearchedChant::Neume(int d) const {
    const auto it =
        std::lower_bound(neumes.begin(), neumes.end(), d,
                         [](const MatchedNeume& n, int position) { return n.d < position; });
    return it != neumes.end() && it->d == d ? &*it : nullptr;
}

bool SearchedChant::operator==(const SearchedChant& other) const {
    const bool sameWhole = whole == nullptr ? other.whole == nullptr
                                            : other.whole != nullptr && *whole == *other.whole;
    return FullName == other.FullName && neumes == other.neumes && sameWhole;
}

SearchedChant KeepSearchedChant(const corpus::ChantRecord& chant,
                                const std::vector<alignment::AlignmentPairs>& matches,
                                KeptChants kept) {
    std::vector<int> positions;
    for (const alignment::AlignmentPairs& match : matches) {
        for (const alignment::AlignedPair& pair : match) {
            if (pair.b > 0) {
                positions.push_back(pair.b);
            }
        }
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    SearchedChant searched{chant.FullName, {}, {}};
    if (kept == KeptChants::Whole) {
        searched.whole = std::make_shared<const corpus::ChantRecord>(chant);
    }
    searched.neumes.reserve(positions.size());
    for (const int d : positions) {
        const auto p = static_cast<std::size_t>(d - 1);
        const int r = chant.NeumeSeq.RecordIndexes.at(p);
        const int e = chant.NeumeSeq.Positions.at(p);
        const corpus::VerseRecord& record = chant.VerseRecords.at(static_cast<std::size_t>(r - 1));
        searched.neumes.push_back(
            {d, r, e, record.Label, record.Neumes.at(static_cast<std::size_t>(e - 1))});
    }
    return searched;
}

}  // namespace tesselo::search
