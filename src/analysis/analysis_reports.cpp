#include "analysis/analysis_reports.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "notation/canvas_sizes.h"
#include "notation/neume_drawing.h"
#include "notation/page_flow.h"
#include "notation/report_frame.h"
#include "notation/report_links.h"
#include "search/match_report.h"

namespace tesselo::analysis {
namespace {

using notation::Separator;

// How many rows of a cluster report are drawn between two reports of its progress.
constexpr std::size_t kRowsPerReport = 64;

std::string Kind(Metric metric) {
    return metric == Metric::Subsequences ? " matching subsequences " : " verses/phrases/chants ";
}

// The neume at chant position d, or nullptr when d is not a position of the chant.
const corpus::NeumeRecord* NeumeAt(const corpus::ChantRecord& chant, int d, int& record, int& e) {
    if (d < 1 || d > static_cast<int>(chant.NeumeSeq.size())) {
        return nullptr;
    }
    record = chant.NeumeSeq.RecordIndexes[static_cast<std::size_t>(d - 1)];
    e = chant.NeumeSeq.Positions[static_cast<std::size_t>(d - 1)];
    if (record < 1 || record > chant.VerseRecordCount()) {
        return nullptr;
    }
    const auto& neumes = chant.VerseRecords[static_cast<std::size_t>(record - 1)].Neumes;
    if (e < 1 || e > static_cast<int>(neumes.size())) {
        return nullptr;
    }
    return &neumes[static_cast<std::size_t>(e - 1)];
}

// Where one side of an aligned pair writes its record number, label and position,
// relative to the row's y, and where its neume is drawn.
struct SideRows {
    float record;
    float label;
    float position;
    float neume;
};
constexpr SideRows kSideA{250, 250, 25, 0};
constexpr SideRows kSideB{950, 850, 650, 650};

// Draws one side of an aligned pair at x: with its record number, label and position
// when it opens the line or its verse record. Returns the width of the label written
// (0 for none).
float DrawSide(const corpus::NeumeCatalogue& catalogue, notation::Canvas& canvas,
               const corpus::ChantRecord* chant, int position, const SideRows& rows,
               bool& firstOfLine, float& x, float& y) {
    int r = 0;
    int e = 0;
    const corpus::NeumeRecord* neume = chant == nullptr ? nullptr : NeumeAt(*chant, position, r, e);
    if (neume == nullptr) {
        return 0;
    }
    float labelWidth = 0;
    if (firstOfLine || e == 1) {
        canvas.CurrentY = y + rows.record;
        if (firstOfLine) {
            canvas.CurrentX = 10;
            canvas.PrintItems({{r, Separator::Semicolon}});
        }
        if (x > canvas.Width() - 1000) {
            x = 400;
            y += 1300;
        }
        canvas.CurrentX = x;
        canvas.CurrentY = y + rows.label;
        const std::string label = chant->VerseRecords[static_cast<std::size_t>(r - 1)].Label.str();
        labelWidth = canvas.TextWidth(label);
        canvas.PrintItems({label});
        if (firstOfLine) {
            canvas.CurrentX = 10;
            canvas.CurrentY = y + rows.position;
            canvas.PrintItems({position});
            firstOfLine = false;
        }
        canvas.CurrentX = x;
    }
    float neumeY = y + rows.neume;
    notation::DrawNeume(*neume, catalogue, canvas, x, neumeY, false, 1300);
    y = neumeY - rows.neume;
    return labelWidth;
}

const corpus::ChantRecord* ChantOf(const corpus::Corpus& corpus, int c) {
    return c >= 1 && c <= corpus.ChantCount() ? &corpus.Chant(c) : nullptr;
}

// The link of a member's line: its chant, with the member's neumes marked when the
// member is a stretch of it rather than the whole chant.
notation::ReportLink MemberLink(const corpus::ChantRecord& chant, const Unit& unit, float top,
                                float bottom) {
    notation::ReportLink link{.source = notation::ReportLink::Source::LoadedChant,
                              .chant = unit.chantIndex,
                              .fullName = chant.FullName,
                              .top = top,
                              .bottom = bottom};
    const int count = static_cast<int>(chant.NeumeSeq.size());
    const int last = std::min(unit.start + unit.length, count);
    if (unit.start > 0 || last < count) {
        for (int d = unit.start + 1; d <= last; ++d) {
            link.neumes.push_back(d);
        }
    }
    return link;
}

}  // namespace

std::string AlignedReportTitle(const std::string& singleChantName) {
    return "Matching subsequences: Aligned print " + singleChantName;
}
std::string ClustersReportTitle(Metric metric, const std::string& singleChantName) {
    return "Clusters of" + Kind(metric) + singleChantName;
}
std::string RepresentativesReportTitle(Metric metric, const std::string& singleChantName) {
    return "Representative" + Kind(metric) + singleChantName;
}

void PrintPairMatches(ReportSources sources, notation::Canvas& canvas, float& y,
                      const std::vector<alignment::AlignmentPairs>& matches, int chantA, int chantB,
                      const std::vector<double>& scores, bool self) {
    const corpus::ChantRecord* a = ChantOf(sources.corpus, chantA);
    const corpus::ChantRecord* b = ChantOf(sources.corpus, chantB);
    std::set<std::pair<int, int>> done;
    for (std::size_t m = self ? 1 : 0; m < matches.size(); ++m) {
        const alignment::AlignmentPairs& match = matches[m];
        if (match.empty()) {
            continue;
        }
        const auto start = std::make_pair(match.back().a, match.back().b);
        if (!done.insert(start).second) {
            continue;
        }
        if (self) {
            done.insert({start.second, start.first});
        }
        float x = 500;
        bool firstA = true;
        bool firstB = true;
        if (canvas.IsPrinter() && canvas.CurrentY > 14800) {
            canvas.NewPage();
            y = 500;
        }
        canvas.PrintItems({});
        canvas.CurrentY = y;
        canvas.PrintItems(
            {{"Similarity score: ", Separator::Semicolon}, {m < scores.size() ? scores[m] : 0.0}});
        canvas.PrintItems({});
        y = canvas.CurrentY;
        for (auto pair = match.rbegin(); pair != match.rend(); ++pair) {
            // The two sides share the column: it is as wide as the wider label needs.
            float labelWidth = 0;
            if (pair->a > 0) {
                labelWidth = DrawSide(sources.catalogue, canvas, a, pair->a, kSideA, firstA, x, y);
            }
            if (pair->b > 0) {
                labelWidth = std::max(labelWidth, DrawSide(sources.catalogue, canvas, b, pair->b,
                                                           kSideB, firstB, x, y));
            }
            x += notation::ReportNeumeStep(labelWidth);
        }
        y += 1400;
    }
    y += 100;
}

void PrintAlignedMatches(const AnalysisState& a, ReportSources sources, notation::Destination to,
                         const std::string& title, const Progress& progress) {
    progress.Report(kAlignedReportPhase, 0, static_cast<std::size_t>(a.PairMatches.U));
    if (progress.Cancelled()) {
        return;
    }
    notation::Canvas& canvas = to.Drawing();
    notation::BeginReport(to, title, {"", "", title, "", ""});
    float x = 0;
    // The pairs begin below the title lines (at the top of a window, which has none):
    // each pair's heading stands 300 above its y.
    float y = canvas.CurrentY + 300;
    // The match tables and the unit labels must belong to the same request.
    const int units = a.PairMatches.U;
    if (a.MatchTablesMade && units == static_cast<int>(a.UnitLabels.size()) &&
        units == static_cast<int>(a.AlignedUnitChants.size()) && a.MatchScores.U == units) {
        for (int j = 1; j <= units; ++j) {
            if (j > 1) {
                progress.Report(kAlignedReportPhase, static_cast<std::size_t>(j - 1),
                                static_cast<std::size_t>(units));
            }
            if (progress.Cancelled()) {
                break;
            }
            for (int i = j; i <= units; ++i) {
                const auto& entry = a.PairMatches.at(j, i);
                if (entry.empty()) {
                    continue;
                }
                notation::FlowPosition(canvas, x, y, notation::kAlignedPairFlow);
                canvas.CurrentX = 0;
                canvas.CurrentY = y - 300;
                if (!(j == i && entry.size() == 1)) {
                    canvas.PrintItems(
                        {{a.UnitLabels[static_cast<std::size_t>(j - 1)], Separator::Semicolon},
                         {"  compared with  ", Separator::Semicolon},
                         {a.UnitLabels[static_cast<std::size_t>(i - 1)]}});
                }
                PrintPairMatches(sources, canvas, y, entry,
                                 a.AlignedUnitChants[static_cast<std::size_t>(j - 1)],
                                 a.AlignedUnitChants[static_cast<std::size_t>(i - 1)],
                                 a.MatchScores.at(j, i), j == i);
            }
        }
    }
    notation::EndReport(to);
}

void PrintClusters(const AnalysisState& a, ReportSources sources, notation::Destination to,
                   ClusterSlot slot, const std::vector<std::string>& labels,
                   const std::string& title, const Progress& progress) {
    const auto& table = a.ClusterResults[slot];
    progress.Report(kClusterReportPhase, 0, table ? table->size() : 0);
    if (progress.Cancelled()) {
        return;
    }
    notation::Canvas& canvas = to.Drawing();
    notation::BeginReport(to, title, {title, "============================", "", ""});
    if (to.Window() == nullptr) {
        canvas.Font.Name =
            "Helvetica";  // printed clusters are in Helvetica, whatever the job began in
    }
    float x = 0;
    float y = 0;
    if (!table) {
        notation::EndReport(to);
        return;
    }
    canvas.PrintItems({kClusterHeightNote});
    canvas.PrintItems({});
    std::vector<notation::ReportLink> links;
    auto usable = [&](const ClusterRow& row) {
        return std::isfinite(row.group) && row.member >= 1 &&
               row.member <= static_cast<double>(labels.size()) &&
               row.member <= static_cast<double>(a.UnitTable.size()) &&
               row.member == std::floor(row.member);
    };
    std::size_t i = 0;
    // A report every few rows keeps a window answering without slowing the drawing.
    std::size_t reported = 0;
    bool cancelled = false;
    while (i < table->size() && !cancelled) {
        if (!usable((*table)[i])) {
            ++i;
            continue;
        }
        const double g = std::nearbyint((*table)[i].group);
        canvas.CurrentX = 0;
        notation::FlowPosition(canvas, x, y, notation::kClusterLineFlow);
        canvas.PrintItems({{"Group no: ", Separator::Comma}, {g}});
        canvas.PrintItems({});
        while (i < table->size() && std::nearbyint((*table)[i].group) == g) {
            if (i - reported >= kRowsPerReport) {
                reported = i;
                progress.Report(kClusterReportPhase, i, table->size());
            }
            if (progress.Cancelled()) {
                cancelled = true;
                break;
            }
            const ClusterRow& row = (*table)[i++];
            if (!usable(row)) {
                continue;
            }
            const auto k = static_cast<std::size_t>(row.member);
            const Unit& unit = a.UnitTable[k - 1];
            canvas.CurrentX = 0;
            x = 0;
            notation::FlowPosition(canvas, x, y, notation::kClusterLineFlow);
            const float top = canvas.CurrentY;
            canvas.PrintItems({{labels[k - 1], Separator::Semicolon},
                               {" height ", Separator::Semicolon},
                               {std::nearbyint(row.height * 100) / 100, Separator::Semicolon}});
            y = canvas.CurrentY + 300;
            x = 400;
            const corpus::ChantRecord* chant = ChantOf(sources.corpus, unit.chantIndex);
            if (chant != nullptr) {
                const int last = std::min<int>(unit.start + unit.length,
                                               static_cast<int>(chant->NeumeSeq.size()));
                for (int d = unit.start + 1; d <= last; ++d) {
                    x += search::DrawMatchedNeume(*chant, sources.catalogue, d, x, y, canvas,
                                                  d == unit.start + 1);
                }
            }
            canvas.CurrentY = y + 550;
            if (chant != nullptr) {
                links.push_back(MemberLink(*chant, unit, top, canvas.CurrentY));
            }
        }
    }
    if (notation::WindowPort* window = to.Window()) {
        window->SetLinks(std::move(links));
    }
    notation::EndReport(to);
}

}  // namespace tesselo::analysis
