#pragma once

#include <functional>
#include <string>

#include "analysis/clustering.h"
#include "analysis/pairwise_comparison.h"
#include "commands/workspace.h"
#include "common/panel_settings.h"
#include "common/progress.h"
#include "common/ui.h"
#include "notation/canvas.h"
#include "notation/window_port.h"
#include "statistics/statistics_server.h"

namespace tesselo::commands {

// The three text report windows an analysis draws on.
struct AnalysisWindows {
    notation::WindowPort& aligned;          // the first report window
    notation::WindowPort& allMembers;       // the second
    notation::WindowPort& representatives;  // the third
};

// How an analysis is run, beside the panel's settings.
struct AnalysisRun {
    int threads = 0;  // 0 uses every core
    Progress progress;
    // Yes keeps the PairScores that R clusters (to print them); otherwise they are
    // released once R holds them.
    analysis::KeepScores keepScores = analysis::KeepScores::No;
    // Cluster each connected component of positive similarities on its own
    // (ClusterByComponents), so that R holds the largest component, not every pair.
    bool clusterComponents = false;
    // The first comparison's results made elsewhere (the shards of a run), taken in
    // place of comparing the pairs; they must cover the pairs of the units built.
    std::vector<analysis::PairBlock>* firstBlocks = nullptr;
    // The same for the comparison of the stretches under Subsequences: blocks of the
    // stretches whose UnitsDigest is secondUnits.
    std::vector<analysis::PairBlock>* secondBlocks = nullptr;
    std::string secondUnits;
    // One shard of the comparison of the stretches: when set, the request compares
    // block `shard` of `shards` of the stretches into `block`, keeps their UnitsDigest in
    // `units`, and stops there, before clustering.
    struct SecondShard {
        int shard = 1;
        int shards = 1;
        analysis::PairBlock block;
        std::string units;
    };
    SecondShard* secondShard = nullptr;
};

// How an analysis ended: failedStep names the step that failed or was cancelled
// ("comparison", "duplicate marking", "second comparison", "clustering"), empty
// when every step ran (finding no match or too few items to cluster is no failure).
struct AnalysisOutcome {
    std::string failedStep;
    bool cancelled = false;
    bool Ok() const { return failedStep.empty(); }
};

// Analysis > Request: takes the parameters from the grids and the selection from the
// chant list, builds the units, compares every pair, clusters through the server and
// shows the chosen reports. Runs in the busy state. A comparison that cannot run (not
// enough memory, a unit too long, a cancel) is told to the user and leaves the
// analysis tables as they were.
AnalysisOutcome Request(Workspace& ws, Ui& ui, statistics::StatisticsServer& server,
                        const PanelSettings& settings, AnalysisWindows windows,
                        const AnalysisRun& run = {});

// One shard of a request's first comparison: builds the units as Request does and
// compares the pairs of block `shard` of `shards` (ShardRange) into `block`. Nothing
// else of the request runs and the analysis tables are left as they were.
AnalysisOutcome CompareShard(Workspace& ws, Ui& ui, const PanelSettings& settings, int shard,
                             int shards, analysis::PairBlock& block, const AnalysisRun& run = {});

// Turns the comparison results into clusters at the Cluster Limit. Under Align all and
// Free end the units themselves are clustered (three or more). Under Subsequences the
// matching subsequences are collected (overlapping ones merged when the panel asks),
// their duplicates dropped, compared with one another under Free end, and clustered;
// they replace the UnitTable and PairScores.
AnalysisOutcome ClusterMatches(Workspace& ws, Ui& ui, statistics::StatisticsServer& server,
                               const PanelSettings& settings, const AnalysisRun& run = {});

// The printer canvas for the next print job; each report printed is a job of its own.
using PrintJobFactory = std::function<notation::Canvas&()>;

// Analysis > PrintAnalysis: shows the printer dialog, then prints the chosen reports of
// the last request (the aligned print only when that request made its match tables).
void PrintAnalysis(const Workspace& ws, Ui& ui, const PanelSettings& settings,
                   const PrintJobFactory& printer);

}  // namespace tesselo::commands
