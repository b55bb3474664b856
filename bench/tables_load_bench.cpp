// Loading the whole packaged sample data set through the table registry, beside jsoncpp alone
// parsing the same (already unscrambled) bytes; prints the ratio of the two.

#include <benchmark/benchmark.h>
#include <json/reader.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Tables/TableRegistry.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"
#include "engine/FileUtils.h"
#include "platform/HostConfig.h"

namespace {

// Must succeed before any table is touched: it installs the host configuration, then the resource
// root and search path through which plainTables() finds its files. On failure it prints the
// reason, and main exits with 1 before any benchmark runs.
bool setUpData() {
    auto config = platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
    if (!config.ok()) {
        std::fprintf(stderr, "%s\n", config.error.c_str());
        return false;
    }
    platform::HostConfig::setCurrent(config.config);
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(GAME_PACKAGED_DIR);
    files->setSearchPaths({"1024_768/"});
    LogHelper::getInstance()->setLevel(1);  // the loader's progress lines would dominate
    return true;
}

// The unscrambled bytes of every table file, in registry order.
const std::vector<std::string>& plainTables() {
    // Filled on the first call and shared by both cases afterwards, so the files are read and
    // unscrambled once per process. setUpData() must have run by then, because the paths found
    // here are kept for good.
    static const std::vector<std::string> plain = [] {
        std::vector<std::string> out;
        for (const auto& entry : TableRegistry::entries()) {
            std::string path = engine::FileUtils::getInstance()->fullPathForFilename(
                std::string("tables/") + entry.table()->GetJasonFileName());
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Works in place, so what is stored is the plain JSON text that the parser below can
            // take directly.
            pXorCoding(bytes);
            out.push_back(std::move(bytes));
        }
        return out;
    }();
    return plain;
}

void BM_LoadAllTables(benchmark::State& state) {
    for (auto _ : state) {
        bool ok = TableRegistry::loadAll();
        if (!ok) state.SkipWithError("a table failed to load");
        benchmark::DoNotOptimize(ok);
    }
    // Counted after the timed loop, since the first call to plainTables() reads every file. Both
    // cases report the same total of unscrambled bytes, which makes their throughput figures
    // directly comparable.
    std::size_t bytes = 0;
    for (const auto& text : plainTables()) bytes += text.size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ParseOnly(benchmark::State& state) {
    // Fetched ahead of the loop so that reading and unscrambling never count as parse time.
    const auto& texts = plainTables();
    Json::CharReaderBuilder builder;
    // Keeps jsoncpp from storing comments, work that would otherwise add to the baseline.
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::size_t bytes = 0;
    for (const auto& text : texts) bytes += text.size();
    for (auto _ : state) {
        for (const auto& text : texts) {
            // A fresh value for each text, so building the tree and freeing it again are both part
            // of the measured time.
            Json::Value root;
            std::string errors;
            bool ok = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(root);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Both cases must keep the same unit: main prints the stored times as milliseconds without
// converting them.
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// Keeps the mean time per iteration of each run so main can print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // The adjusted time is the accumulated time divided by the iterations, in the run's own unit:
    // 0.5 s over 100 iterations is stored as 5 for a millisecond case. A later run of the same
    // name replaces the earlier one. The base class still prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.iterations > 0 && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    if (!setUpData()) return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The lookup uses the exact registered names. If a command line filter leaves out either case,
    // its entry is missing and the ratio line is skipped. With a load of 12 ms and a parse of 8 ms
    // the ratio printed is 1.50.
    auto load = reporter.times.find("BM_LoadAllTables");
    auto parse = reporter.times.find("BM_ParseOnly");
    if (load != reporter.times.end() && parse != reporter.times.end() && parse->second > 0)
        std::printf("whole sample data set: load %.3f ms, jsoncpp parse alone %.3f ms, ratio %.2f\n",
                    load->second, parse->second, load->second / parse->second);
    // Done only after the last run, as the final loadAll() leaves its tables in the registry.
    TableRegistry::releaseAll();
    benchmark::Shutdown();
    return 0;
}
