// Reading and building a large chant file: 5,000 chants of 200 neumes (a million
// neumes), the size a whole repertory reaches; and 30,000 real chants (the Graduale of
// ../shared/data, repeated). Run with the bundled catalogue:
//   build/<dir>/bin/corpus_bench
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "chant_file_generator.h"
#include "common/text_decoding.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_file.h"
#include "corpus/chant_file_writer.h"
#include "corpus/chant_structure.h"
#include "corpus/gabc_import.h"
#include "graduale.h"

namespace tesselo::corpus::bench {
namespace {

constexpr std::size_t kGradualeRepeated = 30000;

const NeumeCatalogue& Catalogue() {
    static const NeumeCatalogue catalogue = ReadNeumeCatalogueFile(
        (std::filesystem::path(TESSELO_PROGRAM_FOLDER) / kCatalogueFileName).string());
    return catalogue;
}

// The generated file, written once per run into the temporary folder.
const std::string& LargeFile() {
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "tesselo_bench_5000.cht";
        std::ofstream(file, std::ios::binary) << GenerateChantFile(Catalogue(), 5000, 20, 10);
        return file.string();
    }();
    return path;
}

void ReadAndBuild(benchmark::State& state) {
    const std::string& path = LargeFile();
    std::size_t neumes = 0;
    for (auto _ : state) {
        std::vector<ChantRecord> chants =
            ReadChantFileAt(path, Catalogue(), 0, [](const std::string&) {});
        neumes = 0;
        for (ChantRecord& chant : chants) {
            BuildChantStructure(chant);
            chant.Derived = true;
            neumes += chant.NeumeSeq.size();
        }
        benchmark::DoNotOptimize(chants.data());
    }
    state.counters["neumes"] = static_cast<double>(neumes);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(ReadAndBuild)->Unit(benchmark::kMillisecond)->MinTime(3);

void ParseOnly(benchmark::State& state) {
    std::string text;
    ReadFileBytes(LargeFile(), text);
    for (auto _ : state) {
        auto chants = ParseChantFile(text, "large.cht", Catalogue(), 0, [](const std::string&) {});
        benchmark::DoNotOptimize(chants.data());
    }
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond)->MinTime(3);

// The Graduale's chants imported from ../shared/data and repeated up to 30,000, written
// once per run beside the generated file; empty when the shared data is absent. The
// file stays in the temporary folder so that the command line can be timed on it.
const std::string& GradualeFile() {
    static const std::string path = []() -> std::string {
        const std::vector<ChantRecord> graduale = tesselo::bench::ImportGraduale(Catalogue());
        if (graduale.empty()) {
            return {};
        }
        std::vector<ChantRecord> chants;
        chants.reserve(kGradualeRepeated);
        for (std::size_t c = 0; c < kGradualeRepeated && !graduale.empty(); ++c) {
            chants.push_back(graduale[c % graduale.size()]);
        }
        const auto file = std::filesystem::temp_directory_path() / "tesselo_bench_graduale.cht";
        WriteChantFile(file.string(), chants, Catalogue());
        return file.string();
    }();
    return path;
}

// Bytes in use on the heap.
double HeapBytes() { return static_cast<double>(mallinfo2().uordblks); }

// Loading as File > Open does: one read, the records, the derived arrays. MB in memory
// counts the heap that the loaded chants hold, against MB on disk.
void LoadGraduale30000(benchmark::State& state) {
    const std::string& path = GradualeFile();
    if (path.empty()) {
        state.SkipWithError("../shared/data is absent");
        return;
    }
    double held = 0;
    std::size_t chantCount = 0;
    for (auto _ : state) {
        const double before = HeapBytes();
        std::vector<ChantRecord> chants =
            ReadChantFileAt(path, Catalogue(), 0, [](const std::string&) {});
        BuildChantStructures(chants);
        held = HeapBytes() - before;
        chantCount = chants.size();
        benchmark::DoNotOptimize(chants.data());
    }
    const double onDisk = static_cast<double>(std::filesystem::file_size(path));
    state.counters["chants"] = static_cast<double>(chantCount);
    state.counters["MB_on_disk"] = onDisk / 1e6;
    state.counters["MB_in_memory"] = held / 1e6;
    state.counters["memory_per_disk"] = held / onDisk;
}
BENCHMARK(LoadGraduale30000)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
}  // namespace tesselo::corpus::bench

BENCHMARK_MAIN();
