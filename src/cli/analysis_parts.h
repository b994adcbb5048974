#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/pair_block_file.h"
#include "cli/command.h"
#include "commands/analysis_commands.h"

namespace tesselo::cli {

// The options of analyze that decide its results; a shard records them in its part,
// and the merge runs with them.
const std::vector<std::string>& AnalysisValueOptions();
const std::vector<std::string>& AnalysisFlags();
// The options of analyze that decide only what is printed; the merge takes them.
const std::vector<std::string>& OutputValueOptions();
const std::vector<std::string>& OutputFlags();

// The I and K of "--shard I/K" (block I of K, 1 <= I <= K); a usage error otherwise.
std::pair<int, int> ShardOption(const std::string& value);

// The header of a shard of `args` (analyze's arguments): the program version, the
// analysis options and the files (files as absolute paths, so that a merge elsewhere
// on a shared folder finds them), and a hash of each file's contents.
analysis::PartHeader ShardHeader(const Arguments& args, int shard, int shards);

// The parts of one run, as merge reads them.
struct RunParts {
    analysis::PartHeader header;  // the run's (stage 1, shard 0)
    bool withMatches = false;
    std::vector<analysis::PairBlock> first;   // the comparison of the units
    std::vector<analysis::PairBlock> second;  // of the stretches, when given
    std::string secondUnits;                  // the UnitsDigest of those stretches
};

// Reads part files that together make one run: each must be a sound part; all of the
// same program version, arguments and input hashes; one of each shard 1..K of the
// first comparison and, when any is given, one of each shard of the second. The input
// files must still hash as they did. Throws std::runtime_error naming the file and the
// problem.
RunParts ReadParts(const std::vector<std::string>& paths);

// How analyze runs inside merge (all empty: a plain analyze).
struct ShardedRun {
    std::vector<analysis::PairBlock>* firstBlocks = nullptr;
    std::vector<analysis::PairBlock>* secondBlocks = nullptr;
    std::string secondUnits;
    // merge --second-shard: the run stops after comparing this block of the stretches
    // and prints nothing.
    commands::AnalysisRun::SecondShard* secondShard = nullptr;
};

// analyze without --shard on its arguments, with the comparisons' results taken
// from `sharded` where it has them.
int RunAnalysis(const std::vector<std::string>& argv, const ShardedRun& sharded);

}  // namespace tesselo::cli
