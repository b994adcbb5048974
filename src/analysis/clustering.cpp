#include "analysis/clustering.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "analysis/cluster_plots.h"
#include "common/log.h"
#include "common/text_decoding.h"
#include "statistics/server_connection.h"

namespace tesselo::analysis {
namespace {

using statistics::RValue;

// The R variable that carries the result name; the name is a value, never R source.
constexpr const char* kResultNameVariable = ".tesselo_result_name";

RValue IntegerColumn(const std::vector<Stretch>& rows, int Stretch::*field) {
    RValue v;
    v.kind = RValue::Kind::Integers;
    for (const Stretch& s : rows) {
        v.numbers.push_back(s.*field);
    }
    v.rows = static_cast<int>(rows.size());
    return v;
}

// A returned matrix as cluster rows (group, member, height); a matrix with fewer than
// three columns has no usable rows.
ClusterTable ToClusterTable(const RValue& value) {
    ClusterTable table;
    if (value.kind == RValue::Kind::Texts || !value.IsMatrix() || value.cols < 3) {
        return table;
    }
    for (int r = 0; r < value.rows; ++r) {
        table.push_back({value.At(r, 0), value.At(r, 1), value.At(r, 2)});
    }
    return table;
}

// One side of a match: the lowest and highest positions it aligns.
bool SideOf(const alignment::AlignmentPairs& match, bool sideA, int& first, int& last) {
    first = 0;
    last = 0;
    for (const alignment::AlignedPair& p : match) {
        const int position = sideA ? p.a : p.b;
        if (position > 0) {
            first = first == 0 ? position : std::min(first, position);
            last = std::max(last, position);
        }
    }
    return first > 0;
}

std::string PhraseLetter(int phrase) { return FromCodePoint(static_cast<char32_t>(96 + phrase)); }

}  // namespace

std::string ResultName(const std::string& name) {
    std::string v = "mm" + name;
    std::replace(v.begin(), v.end(), ' ', '.');
    return v;
}

std::vector<Stretch> CollectStretches(const AnalysisState& state) {
    std::vector<Stretch> rows;
    const int units = state.PairMatches.U;
    for (int i = 1; i <= units; ++i) {
        for (int k = i; k <= units; ++k) {
            const auto& matches = state.PairMatches.at(i, k);
            for (std::size_t r = (i == k ? 1 : 0); r < matches.size(); ++r) {
                Stretch a{state.UnitTable[static_cast<std::size_t>(i - 1)].chantIndex, 0, 0};
                Stretch b{state.UnitTable[static_cast<std::size_t>(k - 1)].chantIndex, 0, 0};
                if (SideOf(matches[r], true, a.first, a.last) &&
                    SideOf(matches[r], false, b.first, b.last)) {
                    rows.push_back(a);
                    rows.push_back(b);
                }
            }
        }
    }
    return rows;
}

void MergeOverlappingStretches(std::vector<Stretch>& rows) {
    std::vector<std::size_t> order(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        order[r] = r;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const Stretch& a = rows[x];
        const Stretch& b = rows[y];
        return std::tie(a.chant, a.first, a.last, x) < std::tie(b.chant, b.first, b.last, y);
    });
    std::size_t begin = 0;
    while (begin < order.size()) {
        Stretch merged = rows[order[begin]];
        std::size_t end = begin + 1;
        for (; end < order.size(); ++end) {
            const Stretch& s = rows[order[end]];
            const int overlap = std::min(merged.last, s.last) - s.first + 1;
            const int shorter = std::min(merged.last - merged.first, s.last - s.first) + 1;
            if (s.chant != merged.chant || 2 * overlap < shorter) {
                break;
            }
            merged.last = std::max(merged.last, s.last);
        }
        for (std::size_t r = begin; r < end; ++r) {
            rows[order[r]] = merged;
        }
        begin = end;
    }
}

std::optional<std::vector<int>> MarkDuplicates(statistics::StatisticsServer& server,
                                               const std::vector<Stretch>& rows,
                                               const PairTable<double>& scores, Ui& ui) {
    const bool assigned = server.Assign("sno", IntegerColumn(rows, &Stretch::chant)) &&
                          server.Assign("stt", IntegerColumn(rows, &Stretch::first)) &&
                          server.Assign("stp", IntegerColumn(rows, &Stretch::last)) &&
                          server.AssignUpperTriangle("DD", scores.cells, scores.U);
    std::optional<RValue> marks;
    if (assigned) {
        marks = server.EvalValue("ifelse(duplicated(paste(sno,stt,stp)),0,1)");
    }
    if (!marks || marks->kind == RValue::Kind::Texts || marks->size() != rows.size()) {
        ui.Message(server.LastErrorText(), "R Server Error sort");
        return std::nullopt;
    }
    std::vector<int> out;
    for (double m : marks->numbers) {
        out.push_back(m == 1 ? 1 : 0);
    }
    return out;
}

ClusterStatus ClusterWithServer(statistics::StatisticsServer& server, const Folders& folders,
                                PairTable<double>& scores, KeepScores keep,
                                const std::vector<std::string>& labels,
                                ClusterResultTables& results, const std::string& name, double lim,
                                Ui& ui, const Progress& progress) {
    if (labels.size() < 3) {
        ui.Message("not enough sequences to cluster");
        return ClusterStatus::TooFewItems;
    }
    auto fail = [&] {
        ui.Message(server.LastErrorText(), "R Server Error Clustering");
        return ClusterStatus::Failed;
    };
    progress.Report(kTransferPhase, 0, 1);
    // A table that is not kept is given back as R takes it, so that both are never held
    // at once; it is released whether R took it or not.
    const bool assigned = keep == KeepScores::No
                              ? server.AssignUpperTriangleReleasing("xx", scores.cells, scores.U)
                              : server.AssignUpperTriangle("xx", scores.cells, scores.U);
    if (keep == KeepScores::No) {
        scores.Release();
    }
    if (!assigned) {
        return fail();
    }
    if (!server.Assign("phr", RValue::TextVector(labels)) ||
        !server.Assign("shortname", RValue::Text(name)) ||
        !server.Assign("lim", RValue::Real(lim)) ||
        !server.Assign(kResultNameVariable, RValue::Text(ResultName(name)))) {
        return fail();
    }
    // The user's workspace is saved before the clustering, holding its inputs, and again
    // after it, with its result; the second save appends the result to the first image.
    progress.Report(kSavesPhase, 0, 1);
    if (!statistics::SaveServerWorkspace(server, folders, folders.DocumentsFolder,
                                         statistics::ImageUse::Continued)) {
        return fail();
    }
    WriteLog(folders, "after save");
    // The clustering and its read-back; a failure's text is kept for its message.
    std::optional<std::string> failure;
    progress.Report(kClusteringPhase, 0, 1);
    if (server.EvalStatement(std::string("assign(") + kResultNameVariable +
                             ", cluslis(xx,phr,shortname,lim,returnall=TRUE))")) {
        WriteLog(folders, "after clus");
        const auto all = server.EvalValue(std::string("get(") + kResultNameVariable + ")$arr");
        const auto representatives =
            all ? server.EvalValue(std::string("get(") + kResultNameVariable + ")$arr2")
                : std::nullopt;
        std::string problem;
        auto plots = all && representatives
                         ? ReadPlotData(server, static_cast<int>(labels.size()), lim, problem)
                         : std::nullopt;
        if (plots) {
            results.allMembers = ToClusterTable(*all);
            results.representatives = ToClusterTable(*representatives);
            results.plots = std::move(*plots);
        } else if (!problem.empty()) {
            failure = problem;
        } else {
            failure = server.LastErrorText();
        }
    } else {
        failure = server.LastErrorText();
    }
    // The second save, whatever the clustering did: the workspace then holds the inputs,
    // and the result when there is one. Without its save there is no result.
    progress.Report(kSavesPhase, 0, 1);
    if (!statistics::SaveServerWorkspace(server, folders, folders.DocumentsFolder) && !failure) {
        failure = server.LastErrorText();
    }
    if (failure) {
        results.Reset();
        ui.Message(*failure, "R Server Error Clustering");
        return ClusterStatus::Failed;
    }
    return ClusterStatus::Done;
}

std::vector<std::string> UnitClusterLabels(const std::vector<Unit>& units,
                                           const corpus::Corpus& corpus, Units kind,
                                           bool chantPrefix) {
    std::vector<std::string> labels;
    labels.reserve(units.size());
    for (const Unit& unit : units) {
        std::string label;
        if (kind == Units::Phrase) {
            label = std::to_string(unit.verseNumber) + "/" + PhraseLetter(unit.phraseNumber);
        } else if (kind == Units::Verse) {
            label = std::to_string(unit.verseNumber);
        }
        if (chantPrefix) {
            label = corpus.Chant(unit.chantIndex).ShortName + "/" + label;
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

void StretchesToUnits(AnalysisState& a, const std::vector<Stretch>& rows,
                      const std::vector<int>& marks, const corpus::Corpus& corpus,
                      bool chantPrefix) {
    a.UnitTable.clear();
    a.ClusterLabels.clear();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (marks[r] != 1) {
            continue;
        }
        const Stretch& s = rows[r];
        a.UnitTable.push_back(
            {static_cast<std::int16_t>(s.chant), s.first - 1, s.last - s.first + 1, 0, 0});
        std::string label = std::to_string(s.first) + "-" + std::to_string(s.last);
        if (chantPrefix) {
            label = corpus.Chant(s.chant).ShortName + "/" + label;
        }
        a.ClusterLabels.push_back(std::move(label));
    }
}

}  // namespace tesselo::analysis
