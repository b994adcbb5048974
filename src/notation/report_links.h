#pragma once

#include <string>
#include <vector>

namespace tesselo::notation {

// A band of a report window (its rows from top to bottom, twips) that stands for a
// chant and some of its neumes: a click there opens the chant with those neumes marked.
struct ReportLink {
    // Where the chant is found: among the chants of the last search as they were
    // searched (the match report), or among the loaded chants (the cluster reports).
    enum class Source { SearchedChant, LoadedChant };
    Source source = Source::SearchedChant;
    int chant = 0;  // numbered from 1 in its source
    // The chant's full name when the link was made: a loaded chant that has since been
    // replaced by another is not opened in its place.
    std::string fullName;
    std::vector<int> neumes;  // chant positions (NeumeSeq, from 1) to mark
    float top = 0;
    float bottom = 0;  // the band is top <= y < bottom
    bool operator==(const ReportLink&) const = default;
};

// The link whose band holds y, or nullptr; of overlapping bands the first wins.
const ReportLink* LinkAt(const std::vector<ReportLink>& links, float y);

}  // namespace tesselo::notation
