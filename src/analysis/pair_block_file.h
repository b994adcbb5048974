#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/pairwise_comparison.h"

namespace tesselo::analysis {

// What a part file says about the run it belongs to. Parts merge only when every
// field but the shard number is the same.
struct PartHeader {
    std::string programVersion;
    std::vector<std::string> arguments;    // the analysis options and files of the run
    std::vector<std::string> inputHashes;  // a content hash of each input file, in order
    int stage = 1;      // 1: the comparison of the units; 2: of the stretches (Subsequences)
    std::string units;  // stage 2: the UnitsDigest of the stretches compared
    int shard = 0;      // 1..shards
    int shards = 0;
    bool operator==(const PartHeader&) const = default;
};

// One part file: its header and the results of its block of pairs.
struct PartFile {
    PartHeader header;
    bool withMatches = false;  // the block holds matches (Subsequences)
    PairBlock block;
};

// A SHA-256 of the units' chants, starts and lengths: the stretches a second
// comparison's parts were made of.
std::string UnitsDigest(const std::vector<Unit>& units);

// The bytes of a part file: a fixed tag, the header, the block (its scores other than
// zero with the gaps between their pairs, then under Subsequences each pair's matches
// with their scores and aligned positions) as little-endian numbers, and a SHA-256 of
// everything before it.
std::string EncodePart(const PartFile& part);

// Reads the bytes of a part file; throws std::runtime_error saying what is wrong (not a
// part file, damaged or cut short, a block that is not the one its header names)
// rather than give a block that might not be what was written.
PartFile DecodePart(std::string_view bytes);

}  // namespace tesselo::analysis
