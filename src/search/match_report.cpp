#include "search/match_report.h"

#include <algorithm>
#include <cmath>

#include "notation/neume_drawing.h"
#include "notation/page_flow.h"
#include "notation/report_frame.h"
#include "search/search_pattern.h"

namespace tesselo::search {

void DrawMatchedNeume(int d, int r, int e, const std::string& label,
                      const corpus::NeumeRecord& neume, const corpus::NeumeCatalogue& catalogue,
                      float& x, float& y, notation::Canvas& canvas, bool first) {
    const bool moved = notation::FlowPosition(canvas, x, y, notation::kMatchNeumeFlow);
    if (first || moved || e == 1) {
        canvas.CurrentY = y + 250;
        if (first || moved) {
            canvas.CurrentY = y;
            canvas.CurrentX = 10;
            canvas.PrintItems({{d, notation::Separator::Semicolon}});
            canvas.CurrentX = 10;
            canvas.CurrentY = y + 250;
            canvas.PrintItems({{r, notation::Separator::Semicolon}});
        }
        canvas.CurrentX = x;
        canvas.PrintItems({{label, notation::Separator::Semicolon}});
    }
    notation::DrawNeume(neume, catalogue, canvas, x, y, false, 600);
}

void DrawMatchedNeume(const corpus::ChantRecord& chant, const corpus::NeumeCatalogue& catalogue,
                      int d, float& x, float& y, notation::Canvas& canvas, bool first) {
    const int r = chant.NeumeSeq.RecordIndexes[static_cast<std::size_t>(d - 1)];
    const int e = chant.NeumeSeq.Positions[static_cast<std::size_t>(d - 1)];
    const corpus::VerseRecord& record = chant.VerseRecords[static_cast<std::size_t>(r - 1)];
    DrawMatchedNeume(d, r, e, record.Label, record.Neumes[static_cast<std::size_t>(e - 1)],
                     catalogue, x, y, canvas, first);
}

void WriteMatchReport(const SearchState& state, const corpus::NeumeCatalogue& catalogue,
                      notation::Destination to) {
    notation::Canvas& canvas = to.Drawing();
    notation::BeginReport(to, kMatchReportTitle, {kMatchReportTitle});
    int patternY = static_cast<int>(std::nearbyint(canvas.CurrentY));
    DrawPattern(state.SearchPattern, catalogue, canvas, patternY);
    canvas.CurrentY += 400;
    canvas.CurrentX = 0;
    canvas.PrintItems({"====================="});

    // The report's own position; headings go at the canvas's position instead.
    float x = 0;
    float y = 0;
    const std::size_t searched =
        std::min({state.MatchFound.size(), state.ChantMatches.size(), state.SearchedChants.size()});
    for (std::size_t chant = 0; chant < searched; ++chant) {
        if (!state.MatchFound[chant]) {
            continue;
        }
        notation::FlowPosition(canvas, x, y, notation::kMatchLineFlow);
        canvas.CurrentX = 0;
        canvas.PrintItems({state.SearchedChants[chant].FullName});
        canvas.PrintItems({"======================"});
        y = canvas.CurrentY + 50;
        for (const alignment::AlignmentPairs& match : state.ChantMatches[chant]) {
            x = 400;
            notation::FlowPosition(canvas, x, y, notation::kMatchLineFlow);
            bool first = true;
            // Stored from the alignment's end back, so the chant's neumes come left to right.
            for (auto pair = match.rbegin(); pair != match.rend(); ++pair) {
                const MatchedNeume* kept =
                    pair->b > 0 ? state.SearchedChants[chant].Neume(pair->b) : nullptr;
                if (kept != nullptr) {
                    DrawMatchedNeume(kept->d, kept->r, kept->e, kept->label, kept->neume, catalogue,
                                     x, y, canvas, first);
                    x += 400;
                    first = false;
                }
            }
            y += 650;
        }
        y += 250;
        canvas.CurrentY = y - 250;
    }

    if (notation::WindowPort* window = to.Window()) {
        window->Show();
    } else {
        notation::EndReport(to);
    }
}

}  // namespace tesselo::search
