#include "search/match_report.h"

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "common/trim.h"
#include "notation/canvas_sizes.h"
#include "notation/neume_drawing.h"
#include "notation/page_flow.h"
#include "notation/report_frame.h"
#include "notation/report_links.h"
#include "search/search_pattern.h"

namespace tesselo::search {

float DrawMatchedNeume(int d, int r, int e, const std::string& label,
                       const corpus::NeumeRecord& neume, const corpus::NeumeCatalogue& catalogue,
                       float& x, float& y, notation::Canvas& canvas, bool first) {
    const bool moved = notation::FlowPosition(canvas, x, y, notation::kMatchNeumeFlow);
    float labelWidth = 0;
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
        labelWidth = canvas.TextWidth(label);
        canvas.PrintItems({{label, notation::Separator::Semicolon}});
    }
    notation::DrawNeume(neume, catalogue, canvas, x, y, false, 600);
    return notation::ReportNeumeStep(labelWidth);
}

float DrawMatchedNeume(const corpus::ChantRecord& chant, const corpus::NeumeCatalogue& catalogue,
                       int d, float& x, float& y, notation::Canvas& canvas, bool first) {
    const int r = chant.NeumeSeq.RecordIndexes[static_cast<std::size_t>(d - 1)];
    const int e = chant.NeumeSeq.Positions[static_cast<std::size_t>(d - 1)];
    const corpus::VerseRecord& record = chant.VerseRecords[static_cast<std::size_t>(r - 1)];
    return DrawMatchedNeume(d, r, e, record.Label.str(),
                            record.Neumes[static_cast<std::size_t>(e - 1)], catalogue, x, y, canvas,
                            first);
}

std::vector<std::size_t> MatchesInChantOrder(
    const std::vector<alignment::AlignmentPairs>& matches) {
    std::vector<std::size_t> order(matches.size());
    std::vector<int> first(matches.size(), 0);
    for (std::size_t k = 0; k < matches.size(); ++k) {
        order[k] = k;
        for (const alignment::AlignedPair& pair : matches[k]) {  // from the end back
            first[k] = pair.b > 0 ? pair.b : first[k];
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t l, std::size_t r) { return first[l] < first[r]; });
    return order;
}

std::vector<int> MatchedNeumes(const alignment::AlignmentPairs& match) {
    std::vector<int> neumes;
    for (auto pair = match.rbegin(); pair != match.rend(); ++pair) {
        if (pair->b > 0) {
            neumes.push_back(pair->b);
        }
    }
    return neumes;
}

std::string MatchScoreText(double score, double base) {
    std::string text = "score " + std::string(Trim(FormatFileNumber(score)));
    if (base > 0) {
        text += " (" + std::to_string(std::lround(score / base * 100.0)) + " %)";
    }
    return text;
}

std::string MatchTotalsText(const SearchState& state) {
    std::size_t chants = 0;
    std::size_t matches = 0;
    const std::size_t searched = std::min(state.MatchFound.size(), state.ChantMatches.size());
    for (std::size_t c = 0; c < searched; ++c) {
        if (state.MatchFound[c]) {
            ++chants;
            matches += state.ChantMatches[c].size();
        }
    }
    return std::to_string(matches) + (matches == 1 ? " match in " : " matches in ") +
           std::to_string(chants) + (chants == 1 ? " chant" : " chants");
}

void WriteMatchReport(const SearchState& state, const corpus::NeumeCatalogue& catalogue,
                      notation::Destination to) {
    notation::Canvas& canvas = to.Drawing();
    notation::BeginReport(to, kMatchReportTitle, {kMatchReportTitle});
    int patternY = static_cast<int>(std::nearbyint(canvas.CurrentY));
    DrawPattern(state.SearchPattern, catalogue, canvas, patternY);
    canvas.CurrentY += 400;
    canvas.CurrentX = 0;
    canvas.PrintItems({{"=====================", notation::Separator::Semicolon},
                       {"   " + MatchTotalsText(state)}});

    // The report's own position; headings go at the canvas's position instead.
    float x = 0;
    float y = 0;
    std::vector<notation::ReportLink> links;
    const std::size_t searched =
        std::min({state.MatchFound.size(), state.ChantMatches.size(), state.SearchedChants.size()});
    for (std::size_t chant = 0; chant < searched; ++chant) {
        if (!state.MatchFound[chant]) {
            continue;
        }
        const SearchedChant& searchedChant = state.SearchedChants[chant];
        const auto& matches = state.ChantMatches[chant];
        const std::vector<double>* scores =
            chant < state.MatchScores.size() ? &state.MatchScores[chant] : nullptr;
        const int c = static_cast<int>(chant) + 1;
        notation::FlowPosition(canvas, x, y, notation::kMatchLineFlow);
        // The heading opens the chant with all its matches marked.
        notation::ReportLink heading{.source = notation::ReportLink::Source::SearchedChant,
                                     .chant = c,
                                     .fullName = searchedChant.FullName,
                                     .top = canvas.CurrentY};
        canvas.CurrentX = 0;
        canvas.PrintItems({searchedChant.FullName});
        canvas.PrintItems({"======================"});
        y = canvas.CurrentY + 50;
        heading.bottom = y;
        const std::size_t headingAt = links.size();
        links.push_back(heading);
        for (const std::size_t k : MatchesInChantOrder(matches)) {
            const alignment::AlignmentPairs& match = matches[k];
            x = 400;
            notation::FlowPosition(canvas, x, y, notation::kMatchLineFlow);
            notation::ReportLink line{.source = notation::ReportLink::Source::SearchedChant,
                                      .chant = c,
                                      .fullName = searchedChant.FullName,
                                      .neumes = MatchedNeumes(match),
                                      .top = y};
            bool first = true;
            for (const int d : line.neumes) {
                if (const MatchedNeume* kept = searchedChant.Neume(d)) {
                    x += DrawMatchedNeume(kept->d, kept->r, kept->e, kept->label, kept->neume,
                                          catalogue, x, y, canvas, first);
                    first = false;
                }
            }
            // The score after the line's last neume, on the next row when it does not fit.
            const std::string score = MatchScoreText(
                scores != nullptr && k < scores->size() ? (*scores)[k] : 0.0, state.PatternBase);
            if (x + canvas.TextWidth(canvas.DefaultFont(), score) > canvas.Width()) {
                x = 400;
                y += 600;
            }
            canvas.Font = canvas.DefaultFont();
            canvas.CurrentX = x;
            canvas.CurrentY = y + 40;
            canvas.PrintItems({score});
            y += 650;
            line.bottom = y;
            auto& all = links[headingAt].neumes;
            all.insert(all.end(), line.neumes.begin(), line.neumes.end());
            links.push_back(std::move(line));
        }
        y += 250;
        canvas.CurrentY = y - 250;
    }

    if (notation::WindowPort* window = to.Window()) {
        window->SetLinks(std::move(links));
        window->Show();
    } else {
        notation::EndReport(to);
    }
}

}  // namespace tesselo::search
