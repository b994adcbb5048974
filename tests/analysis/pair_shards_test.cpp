// The pairs cut into shards, their part files, and the blocks put back together.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>

#include "analysis/comparison_units.h"
#include "analysis/pair_block_file.h"
#include "analysis/pairwise_comparison.h"
#include "analysis_fixtures.h"

namespace tesselo::analysis {
namespace {

using testing::MakeChant;
using testing::MakeWorkspace;

// Walks shards 1 to K of each case in order and takes the end of one as the expected start of the
// next, so a gap or an overlap shows at the shard that causes it.
TEST(ShardRange, CutsEveryPairIntoOneShardInOrderAtChunkBoundariesAndEvenly) {
    struct Case {
        int units;
        int shards;
    };
    // The small cases are the edges: 0 units have no pairs, and 1 unit has one pair, so with 3
    // shards two of them must be empty.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{1, 3}, Case{7, 2}, Case{100, 8}, Case{424, 8},
                         Case{1000, 7}, Case{30, 100}}) {
        const std::size_t total = PairTable<double>::CellCount(c.units);
        std::size_t covered = 0;
        std::size_t largest = 0;
        for (int s = 1; s <= c.shards; ++s) {
            const PairRange r = ShardRange(c.units, s, c.shards);
            EXPECT_EQ(r.first, covered) << c.units << " " << s << "/" << c.shards;
            EXPECT_LE(r.first, r.last);
            // A start off a chunk boundary is accepted just at the total, where nothing is left to
            // share out: with 1 unit and 3 shards, the shard after the one holding the pair runs
            // from 1 to 1.
            EXPECT_TRUE(r.first % kPairChunk == 0 || r.first == total);
            covered = r.last;
            largest = std::max(largest, r.last - r.first);
        }
        // As each start equalled the end before it, an end at the total shows that the shards hold
        // each pair exactly once.
        EXPECT_EQ(covered, total) << c.units << " units in " << c.shards;
        // No shard holds more than its share and one chunk.
        EXPECT_LE(largest, total / static_cast<std::size_t>(c.shards) + kPairChunk);
    }
}

// Chants of random types cut into phrases: units of uneven lengths, many chunks.
Workspace RandomChants() {
    // The fixed seed and the plain remainders, in place of a library distribution, give the same
    // chants on every run and with every standard library.
    std::mt19937 random(5);
    std::vector<corpus::ChantRecord> chants;
    for (int c = 0; c < 40; ++c) {
        std::vector<testing::RecordSpec> records;
        for (int r = 0; r < 5; ++r) {
            testing::RecordSpec spec{"r", r % 2 == 0, true, {}};
            // 3 to 10 neumes a record. The types drawn below run from 1 to 4 and must stay within
            // the four types MakeWorkspace is given at the end.
            const int length = 3 + static_cast<int>(random() % 8);
            for (int k = 0; k < length; ++k) {
                spec.types.push_back(static_cast<int>(random() % 4) + 1);
            }
            records.push_back(spec);
        }
        chants.push_back(MakeChant("c" + std::to_string(c), "c", records));
    }
    return MakeWorkspace(4, chants);
}

TEST(ComparePairBlock, ShardsPutTogetherGiveTheTablesOfOneComparison) {
    Workspace ws = RandomChants();
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Phrase);
    // With more than 20 chunks, even 8 shards have over two chunks each on average, so the cuts
    // fall between real work and not at the ends.
    ASSERT_GT(PairTable<double>::CellCount(static_cast<int>(ws.analysis.UnitTable.size())),
              20 * kPairChunk);
    for (Metric metric : {Metric::Subsequences, Metric::AlignAll, Metric::FreeEnd}) {
        // ws.analysis holds the units but no comparison, and is never compared itself. The whole
        // comparison and each merge start from a copy of it, so what they have in common
        // afterwards comes from the two ways of working.
        AnalysisState whole = ws.analysis;
        ComparePairs(whole, ws.corpus, ws.parameters, metric, 3, 2);
        for (int shards : {1, 3, 8}) {
            std::vector<PairBlock> blocks;
            // Shards given in any order.
            for (int s = shards; s >= 1; --s) {
                PairBlock block;
                const auto range =
                    ShardRange(static_cast<int>(ws.analysis.UnitTable.size()), s, shards);
                ASSERT_TRUE(ComparePairBlock(block, ws.analysis.UnitTable, ws.corpus, ws.parameters,
                                             metric, 3, range, 3)
                                .Done());
                // The blocks reach PutBlocks last shard first, so each has to carry its own place:
                // where it starts and, by its number of scores, where it ends.
                EXPECT_EQ(block.first, range.first);
                EXPECT_EQ(block.scores.size(), range.last - range.first);
                blocks.push_back(std::move(block));
            }
            AnalysisState merged = ws.analysis;
            const bool withMatches = metric == Metric::Subsequences;
            // PutBlocks gives a result that tests true when it refuses the blocks, so false means
            // they were taken.
            ASSERT_FALSE(PutBlocks(merged, std::move(blocks), withMatches));
            EXPECT_EQ(merged.PairScores.U, whole.PairScores.U);
            EXPECT_EQ(merged.PairScores.cells, whole.PairScores.cells) << shards;
            EXPECT_EQ(merged.PairMatches.cells, whole.PairMatches.cells) << shards;
            EXPECT_EQ(merged.MatchScores.cells, whole.MatchScores.cells) << shards;
            EXPECT_EQ(merged.MatchTablesMade, whole.MatchTablesMade);
        }
    }
}

TEST(PutBlocks, RefusesBlocksThatMissOrRepeatPairsAndLeavesTheTables) {
    Workspace ws = RandomChants();
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Verse);
    const int units = static_cast<int>(ws.analysis.UnitTable.size());
    // The block of shard s of k. Align all gives scores without matches, which is why PutBlocks is
    // called with false below.
    auto shard = [&](int s, int k) {
        PairBlock block;
        ComparePairBlock(block, ws.analysis.UnitTable, ws.corpus, ws.parameters, Metric::AlignAll,
                         3, ShardRange(units, s, k), 1);
        return block;
    };
    // The tables are filled before the refusals, so that one which first emptied or resized them
    // would show against the copy.
    ComparePairs(ws.analysis, ws.corpus, ws.parameters, Metric::AlignAll, 3, 1);
    const auto before = ws.analysis.PairScores.cells;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> shards;  // (I, K) of each block given
    };
    // The first case lacks the middle third and the second repeats the first half. In the third,
    // shard 2 of 3 starts about a third of the way in, before shard 1 of 2 has ended, so the pairs
    // between are given twice.
    for (const Case& c :
         {Case{"one missing", {{1, 3}, {3, 3}}}, Case{"one twice", {{1, 2}, {1, 2}, {2, 2}}},
          Case{"two splits mixed", {{1, 2}, {2, 3}, {3, 3}}}, Case{"none", {}}}) {
        std::vector<PairBlock> blocks;
        for (const auto& [s, k] : c.shards) {
            blocks.push_back(shard(s, k));
        }
        if (c.shards.empty()) {
            // No block for units that have pairs.
            PairBlock empty;
            // The block still names its number of units, so the missing pairs can be told from a
            // corpus without any.
            empty.U = units;
            blocks.push_back(empty);
        }
        EXPECT_TRUE(PutBlocks(ws.analysis, std::move(blocks), false)) << c.name;
        EXPECT_EQ(ws.analysis.PairScores.cells, before) << c.name;
    }
}

PartFile SamplePart() {
    Workspace ws = RandomChants();
    BuildComparisonUnits(ws.analysis, ws.corpus, Units::Verse);
    PartFile part;
    part.header = {.programVersion = "1.2.3",
                   .arguments = {"--metric=subsequences", "/data/a.cht"},
                   .inputHashes = {"ab12", "cd34"},
                   .stage = 2,
                   .units = "0f1e",
                   .shard = 2,
                   .shards = 3};
    part.withMatches = true;
    const int units = static_cast<int>(ws.analysis.UnitTable.size());
    ComparePairBlock(part.block, ws.analysis.UnitTable, ws.corpus, ws.parameters,
                     Metric::Subsequences, 3, ShardRange(units, 2, 3), 1);
    return part;
}

TEST(PartFile, KeepsTheHeaderAndEveryScoreAndMatchOfItsBlock) {
    PartFile part = SamplePart();
    // Zeros (not written) at the start, the end and in a run, beside a minus zero and
    // scores that are not finite (written).
    auto& scores = part.block.scores;
    // Leaves nonzero room for the run of zeros at 100 to 289 to end before the last score, which
    // is set to zero on its own.
    ASSERT_GT(scores.size(), 295u);
    for (std::size_t p : {std::size_t{0}, std::size_t{1}, scores.size() - 1}) {
        scores[p] = 0;
    }
    std::fill(scores.begin() + 100, scores.begin() + 290, 0.0);
    // Minus zero equals zero in a comparison, so a writer that skips scores by value alone would
    // lose the sign.
    scores[50] = -0.0;
    scores[51] = std::numeric_limits<double>::infinity();
    scores[52] = std::numeric_limits<double>::quiet_NaN();
    std::size_t matches = 0;
    for (const auto& m : part.block.matches) {
        matches += m.size();
    }
    // Without some matches in the block, the comparison of the match lists at the end would prove
    // nothing.
    ASSERT_GT(matches, 10u);
    const PartFile read = DecodePart(EncodePart(part));
    EXPECT_EQ(read.header, part.header);
    EXPECT_TRUE(read.withMatches);
    EXPECT_EQ(read.block.U, part.block.U);
    EXPECT_EQ(read.block.first, part.block.first);
    ASSERT_EQ(read.block.scores.size(), scores.size());
    for (std::size_t p = 0; p < scores.size(); ++p) {
        // Compared by their bits: as doubles, minus zero would pass for zero, and a NaN would
        // differ even from itself.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read.block.scores[p]),
                  std::bit_cast<std::uint64_t>(scores[p]))
            << p;
    }
    EXPECT_EQ(read.block.matches, part.block.matches);
    EXPECT_EQ(read.block.matchScores, part.block.matchScores);
}

TEST(PartFile, ACutShortDamagedOrForeignFileIsAnErrorNeverABlock) {
    const std::string bytes = EncodePart(SamplePart());
    // The message DecodePart throws, or an empty string when it accepts the bytes. Another kind of
    // exception is not caught here and fails the test.
    auto problem = [](const std::string& b) -> std::string {
        try {
            DecodePart(b);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    };
    // Cut short at every length in the header and the last bytes, and at lengths
    // spread over the rest.
    const std::size_t step = bytes.size() / 300 + 1;
    // Goes byte by byte below 400 and near the end, and by step between, which keeps the decodings
    // of a large file to roughly a thousand.
    for (std::size_t n = 0; n < bytes.size(); n += (n < 400 || n + 400 > bytes.size()) ? 1 : step) {
        ASSERT_FALSE(problem(bytes.substr(0, n)).empty()) << n;
    }
    // One bit changed anywhere after the tag.
    for (std::size_t at = 16; at < bytes.size(); at += step) {
        std::string damaged = bytes;
        // Flipping a bit always changes the byte, whatever its value, so no round tests an
        // undamaged file by chance.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        ASSERT_EQ(problem(damaged), "the part file is damaged or cut short") << at;
    }
    // The PNG signature in front moves the tag from the start, so the file is refused as foreign
    // and not as damaged.
    EXPECT_EQ(problem("\x89PNG\r\n\x1a\n" + bytes),
              "not a part file of tesselo-cli analyze --shard");
    EXPECT_EQ(problem(bytes + "x"), "the part file is damaged or cut short");
    // A sound file whose block is not the one its header names.
    PartFile misnamed = SamplePart();
    // The part is encoded after the change, so its bytes are whole; what gives it away is that the
    // block covers shard 2 while the header says 1.
    misnamed.header.shard = 1;
    EXPECT_EQ(problem(EncodePart(misnamed)), "the part file is damaged or cut short");
}

}  // namespace
}  // namespace tesselo::analysis
