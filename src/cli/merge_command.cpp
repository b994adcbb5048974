// tesselo-cli merge: puts together the parts that analyze --shard saved and finishes
// the analysis from them, printing what one analyze of the same run prints.
#include <iostream>
#include <tuple>

#include "cli/analysis_parts.h"
#include "cli/command.h"
#include "common/safe_save.h"

namespace tesselo::cli {
namespace {

int RunMerge(const std::vector<std::string>& argv) {
    std::vector<std::string> values = OutputValueOptions();
    values.insert(values.end(), {"--second-shard", "--out"});
    const Arguments args(argv, values, OutputFlags());
    if (args.Positionals().empty()) {
        throw UsageError("no part file given");
    }
    const auto secondShard = args.Value("--second-shard");
    const auto out = args.Value("--out");
    if (secondShard.has_value() != out.has_value()) {
        throw UsageError("--second-shard and --out go together");
    }
    commands::AnalysisRun::SecondShard shard;
    if (secondShard) {
        std::tie(shard.shard, shard.shards) = ShardOption(*secondShard);
        for (const std::string& option : OutputValueOptions()) {
            if (option != "--threads" && args.Value(option)) {
                throw UsageError(option + " is an option of the merge, not of a shard");
            }
        }
        for (const std::string& flag : OutputFlags()) {
            if (flag != "--phase-times" && flag != "--quiet" && args.Flag(flag)) {
                throw UsageError(flag + " is an option of the merge, not of a shard");
            }
        }
    }
    RunParts parts = ReadParts(args.Positionals());
    if (secondShard && !parts.second.empty()) {
        throw UsageError("a shard of the second comparison takes the parts of the first only");
    }
    // The run's own arguments, then the merge's options (none of them is a file of the
    // run, so the merge's plain arguments, the parts, are left out).
    std::vector<std::string> run = parts.header.arguments;
    for (const std::string& option : OutputValueOptions()) {
        if (const auto v = args.Value(option)) {
            run.push_back(option + "=" + *v);
        }
    }
    for (const std::string& flag : OutputFlags()) {
        if (args.Flag(flag)) {
            run.push_back(flag);
        }
    }
    ShardedRun sharded;
    sharded.firstBlocks = &parts.first;
    if (!parts.second.empty()) {
        sharded.secondBlocks = &parts.second;
        sharded.secondUnits = parts.secondUnits;
    }
    if (!secondShard) {
        return RunAnalysis(run, sharded);
    }
    // Only subsequences have a second comparison; under the other metrics its shards
    // are empty, so that one script serves every metric.
    if (parts.withMatches) {
        sharded.secondShard = &shard;
        const int status = RunAnalysis(run, sharded);
        if (status != kOk) {
            return status;
        }
    }
    analysis::PartFile part;
    part.header = parts.header;
    part.header.stage = 2;
    part.header.units = shard.units;
    part.header.shard = shard.shard;
    part.header.shards = shard.shards;
    part.block = std::move(shard.block);
    if (const auto problem = SaveFileBytes(*out, analysis::EncodePart(part))) {
        throw std::runtime_error(*out + ": " + *problem);
    }
    std::cerr << "wrote " << *out << ": pairs of stretches " << part.block.first + 1 << " to "
              << part.block.first + part.block.scores.size() << " of "
              << analysis::PairTable<double>::CellCount(part.block.U) << "\n";
    return kOk;
}

const Registration kRegistration{
    {"merge",
     "[--json [--pair-scores]] [--reports aligned,all,representative] [--pdf OUT.pdf] "
     "[--csv OUT.csv] [--plot OUT.pdf|OUT.png] [--threads N] [--phase-times] [--quiet] PART... | "
     "merge --second-shard I/K "
     "--out "
     "PART2 PART...",
     "Puts together the parts of one analyze run saved by analyze --shard I/K --out PART (one "
     "of each block 1..K, of the same program version, options and input files, which must "
     "not have changed) and runs the rest of the analysis as analyze does: it prints exactly "
     "what analyze with the parts' options and these prints. Under subsequences the merge "
     "compares the stretches itself, on --threads threads (every core when 0), unless the "
     "parts of that comparison are given too: merge --second-shard I/K --out PART2 with the "
     "first parts compares block I of K of the stretches and saves it.",
     RunMerge}};

}  // namespace
}  // namespace tesselo::cli
