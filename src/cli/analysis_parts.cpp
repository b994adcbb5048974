/*
 * Lets one comparison be split over several runs and put together again. ShardHeader records what
 * decides a shard's results: the program version, the analysis options, the files as absolute
 * paths and a hash of each file. ReadParts reads the parts back, takes them only when these
 * records agree and each shard is there once, and then hashes the input files anew. Both sides
 * pick the files out of the recorded arguments with FilesOf, so hashes and files match by
 * position.
 */
#include "cli/analysis_parts.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "common/text_decoding.h"

namespace tesselo::cli {
namespace {

// Options whose value is a file.
bool NamesFile(const std::string& option) {
    // A file option that is not named here would be recorded as it was typed, and its contents
    // would not be hashed.
    return option == "--catalogue" || option == "--parameters";
}

std::string Absolute(const std::string& path) {
    // The tidying works on the text alone: in the folder /data, ../in/a.txt becomes /in/a.txt.
    return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
}

// The SHA-256 of a file's contents, in hex.
std::string FileHash(const std::string& path) {
    QFile file(QString::fromStdString(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the file to its end and reports a failed read, so the hash of a part of the
    // file is not taken for that of the whole.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        throw std::runtime_error(path + ": cannot be read");
    }
    return hash.result().toHex().toStdString();
}

// The files among normalized arguments ("--catalogue=FILE" or a plain argument).
std::vector<std::string> FilesOf(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    for (const std::string& a : arguments) {
        // Split at the first equals sign, so a file name may hold one itself: --catalogue=a=b.txt
        // gives a=b.txt. An option without the sign is a flag and names no file.
        const std::size_t eq = a.find('=');
        if (a.rfind("--", 0) != 0) {
            files.push_back(a);
        } else if (eq != std::string::npos && NamesFile(a.substr(0, eq))) {
            files.push_back(a.substr(eq + 1));
        }
    }
    return files;
}

std::vector<std::string> HashesOf(const std::vector<std::string>& files) {
    std::vector<std::string> hashes;
    for (const std::string& f : files) {
        hashes.push_back(FileHash(f));
    }
    return hashes;
}

}  // namespace

std::pair<int, int> ShardOption(const std::string& v) {
    constexpr int kMaxShards = 100000;
    const std::size_t slash = v.find('/');
    int shard = 0;
    int shards = 0;
    try {
        std::size_t used = 0;
        // For "3/8" the slash is at 1 and stoi uses 1 character, so the first number is whole; for
        // "3x/8" it uses 1 of 2 and is not. Without a slash the position is npos, which no count
        // of used characters equals.
        shard = std::stoi(v.substr(0, slash), &used);
        const bool whole = used == slash;
        shards = slash == std::string::npos ? 0 : std::stoi(v.substr(slash + 1), &used);
        // The second number must reach the end of the text: in "3/8" that is 1 + 1 + 1 = 3
        // characters, while "3/8x" has one left over. Setting shards to 0 sends each bad form to
        // the one message below.
        if (!whole || slash + 1 + used != v.size()) {
            shards = 0;
        }
    } catch (const std::exception&) {
        shards = 0;
    }
    // stoi skips leading blanks and takes a sign, so the first character is tested as well. An
    // empty text has made stoi throw and shards 0, so front() is not reached for it.
    if (shards < 1 || shards > kMaxShards || shard < 1 || shard > shards ||
        !std::isdigit(static_cast<unsigned char>(v.front()))) {
        throw UsageError("a shard is given as I/K, block I of K, with 1 <= I <= K <= " +
                         std::to_string(kMaxShards));
    }
    return {shard, shards};
}

const std::vector<std::string>& AnalysisValueOptions() {
    // An option listed here is both accepted by analyze and recorded by ShardHeader; one that
    // names a file must be in NamesFile too.
    static const std::vector<std::string> options{
        "--catalogue",         "--parameters",    "--units", "--metric",
        "--similarity-cutoff", "--cluster-limit", "--chants"};
    return options;
}
const std::vector<std::string>& AnalysisFlags() {
    static const std::vector<std::string> flags{"--merge-overlaps", "--cluster-components"};
    return flags;
}
const std::vector<std::string>& OutputValueOptions() {
    static const std::vector<std::string> options{"--reports", "--pdf", "--threads", "--csv",
                                                  "--plot"};
    return options;
}
const std::vector<std::string>& OutputFlags() {
    static const std::vector<std::string> flags{"--json", "--pair-scores", "--phase-times",
                                                "--quiet"};
    return flags;
}

analysis::PartHeader ShardHeader(const Arguments& args, int shard, int shards) {
    analysis::PartHeader header;
    header.programVersion = TESSELO_VERSION;
    // The options are recorded in the order of the list, not as typed, so shards started with the
    // same options in another order still have equal headers. The chant files keep their given
    // order.
    for (const std::string& option : AnalysisValueOptions()) {
        if (const auto v = args.Value(option)) {
            header.arguments.push_back(option + "=" + (NamesFile(option) ? Absolute(*v) : *v));
        }
    }
    for (const std::string& flag : AnalysisFlags()) {
        if (args.Flag(flag)) {
            header.arguments.push_back(flag);
        }
    }
    for (const std::string& file : args.Positionals()) {
        header.arguments.push_back(Absolute(file));
    }
    // Hashed from the recorded arguments rather than from args, so that hash f belongs to file f
    // when ReadParts calls FilesOf on the same list.
    header.inputHashes = HashesOf(FilesOf(header.arguments));
    header.shard = shard;
    header.shards = shards;
    return header;
}

// Each part is checked as it is read, first against the run and then against the other parts of
// its stage. Gaps can be found only after the last part, and the input files are hashed at the
// very end, once the parts agree among themselves.
RunParts ReadParts(const std::vector<std::string>& paths) {
    RunParts parts;
    bool any = false;
    // Per stage, the shards' count and digest, and the file read for each shard.
    struct Stage {
        analysis::PartHeader header;
        int units = -1;
        std::vector<std::string> seen;
    };
    // Index 0 is the comparison of the units, index 1 that of the stretches.
    Stage stages[2];
    for (const std::string& path : paths) {
        std::string bytes;
        std::string problem;
        if (!ReadFileBytes(path, bytes, problem)) {
            throw std::runtime_error(path + ": " + problem);
        }
        analysis::PartFile part;
        try {
            part = analysis::DecodePart(bytes);
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ": " + e.what());
        }
        // Gives the memory of the encoded bytes back now that the part is decoded; clear() may
        // keep it.
        std::string().swap(bytes);
        const bool second = part.header.stage == 2;
        analysis::PartHeader run = part.header;
        // Blanks what may differ between the parts of one run, namely shard, count, stage and
        // units digest, so that the rest can be compared as a whole.
        run.shard = run.shards = 0;
        run.stage = 1;
        run.units.clear();
        // The run's arguments (the metric among them) decide whether the first parts
        // hold matches; the parts of the second comparison never do.
        if (!any) {
            parts.header = run;
            any = true;
        } else if (!(run == parts.header) ||
                   (!second && !parts.first.empty() && part.withMatches != parts.withMatches)) {
            throw std::runtime_error(path + ": belongs to another run than " + paths.front() +
                                     " (another program version, input or options)");
        }
        Stage& stage = stages[second ? 1 : 0];
        // Within a stage only the shard number may differ. Shards 1/4 and 2/5 of the same input
        // pass the check of the run above but are refused here, since their counts differ.
        analysis::PartHeader shape = part.header;
        shape.shard = 0;
        if (stage.seen.empty()) {
            stage.header = shape;
            stage.units = part.block.U;
            // Shards count from 1, so there is one slot more than shards and slot 0 stays unused.
            stage.seen.resize(static_cast<std::size_t>(shape.shards) + 1);
        } else if (!(shape == stage.header) || part.block.U != stage.units) {
            throw std::runtime_error(path + ": belongs to another run than the other parts of " +
                                     (second ? "the second" : "the first") + " comparison");
        }
        // The slot keeps the path of the part that filled it, so that the message can name both
        // files when a shard comes twice.
        std::string& previous = stage.seen[static_cast<std::size_t>(part.header.shard)];
        if (!previous.empty()) {
            throw std::runtime_error(path + ": shard " + std::to_string(part.header.shard) +
                                     " is also in " + previous);
        }
        previous = path;
        if (!second) {
            parts.withMatches = part.withMatches;
        }
        (second ? parts.second : parts.first).push_back(std::move(part.block));
    }
    if (!any) {
        throw std::runtime_error("no part file given");
    }
    if (stages[0].seen.empty()) {
        throw std::runtime_error("no part of the first comparison given");
    }
    // A second comparison that was not given has no slots, so it passes this check; once one of
    // its parts is given, all of them must be.
    for (const Stage& stage : stages) {
        for (std::size_t s = 1; s < stage.seen.size(); ++s) {
            if (stage.seen[s].empty()) {
                throw std::runtime_error(
                    std::string(&stage == &stages[0] ? "" : "of the second comparison, ") +
                    "shard " + std::to_string(s) + " of " + std::to_string(stage.header.shards) +
                    " is missing");
            }
        }
    }
    parts.secondUnits = stages[1].header.units;
    const analysis::PartHeader& header = parts.header;
    // The parts agree on their version by now, so one test of the shared header covers them all.
    if (header.programVersion != TESSELO_VERSION) {
        throw std::runtime_error("the parts were made by version " + header.programVersion +
                                 " of the program, this is " + TESSELO_VERSION);
    }
    const std::vector<std::string> files = FilesOf(header.arguments);
    // The loop below reads both lists by the same index, so their lengths must agree first.
    if (header.inputHashes.size() != files.size()) {
        throw std::runtime_error(paths.front() + ": its input hashes do not fit its files");
    }
    // The scores in the parts belong to the files as they were; with changed contents the units
    // could differ from those that were compared.
    const std::vector<std::string> hashes = HashesOf(files);
    for (std::size_t f = 0; f < files.size(); ++f) {
        if (hashes[f] != header.inputHashes[f]) {
            throw std::runtime_error(files[f] + ": has changed since the parts were made");
        }
    }
    return parts;
}

}  // namespace tesselo::cli
