#pragma once

#include <string>

#include "parameters/matching_parameters.h"
#include "search/search_state.h"

namespace tesselo::search {

// The matches of the last search as a CSV table for spreadsheets: a header
// "chant,FullName,first,last,score,percentage" and one row a match in the order of the
// match report: the chant's number, its FullName, the chant positions of the match's
// first and last aligned neume, the score, and the score in percent of the pattern's
// own insertion costs (the 100 % of FindCutoff); after a Melody or text search also
// "first note,last note", the notes the match holds. Lines end with CR LF.
std::string MatchCsv(const SearchState& state, const parameters::MatchingParameters& parameters);

}  // namespace tesselo::search
