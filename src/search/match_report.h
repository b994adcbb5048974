#pragma once

#include <string>
#include <vector>

#include "corpus/records.h"
#include "notation/canvas.h"
#include "notation/destination.h"
#include "search/search_state.h"

namespace tesselo::search {

inline constexpr const char* kMatchReportTitle = "Search for pattern matches";

// The match report of the last search: the title (printed, or as the window's
// caption), the SearchPattern, then for every chant with matches its full name and
// one line per match with the chant neumes it aligned, left to right, with the
// margin numbers and labels of DrawMatchedNeume. Only the chants of the last search
// are reported, drawn as they were searched. Ends the print job on the printer and
// shows a window.
//
// Each chant's matches come in the order of their first neume in the chant, each line
// ending with the match's score and its percentage of the pattern's own score; the
// totals follow the rule under the pattern. On a window each heading and each match
// line is a link to the chant, with all its matches or that match marked.
void WriteMatchReport(const SearchState& state, const corpus::NeumeCatalogue& catalogue,
                      notation::Destination to);

// The order in which the report lists a chant's matches: by the chant position of
// their first neume, matches that start together in the order found.
std::vector<std::size_t> MatchesInChantOrder(const std::vector<alignment::AlignmentPairs>& matches);
// The chant positions of a match's neumes, left to right.
std::vector<int> MatchedNeumes(const alignment::AlignmentPairs& match);
// "score 7 (100 %)": the score and its share of base (100 % of the search), rounded to a
// whole percent; without a base, the score alone.
std::string MatchScoreText(double score, double base);
// "5 matches in 2 chants".
std::string MatchTotalsText(const SearchState& state);

// Draws the neume at position d of the chant at (x, y), after the page-flow step for a
// match neume. A neume that opens a line (first, or moved to a new line or page) writes
// the chant position d and its verse record's number at the left margin; one that
// opens a line or its verse record writes the record's label under itself. The match
// report draws its chants so, and the cluster reports their members. Returns the step to
// the next neume's x (notation::ReportNeumeStep of the label written, if any).
float DrawMatchedNeume(const corpus::ChantRecord& chant, const corpus::NeumeCatalogue& catalogue,
                       int d, float& x, float& y, notation::Canvas& canvas, bool first);
// The same for a neume given with its place: position d, verse record r with its
// label, place e within the record.
float DrawMatchedNeume(int d, int r, int e, const std::string& label,
                       const corpus::NeumeRecord& neume, const corpus::NeumeCatalogue& catalogue,
                       float& x, float& y, notation::Canvas& canvas, bool first);

}  // namespace tesselo::search
