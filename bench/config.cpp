// Configuration lookups: binary searches on symbol identity, for keys that
// exist and for keys that do not.
#include "resource/config/configuration.h"
#include "script/symbols/symbol.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace glint;

// Both key lists hold this many symbols and the sample configuration holds this many entries, so
// the existing-key benchmark cycles through every entry.
constexpr int kKeyCount = 200;

// Wraps in-memory text as a text file named "bench.cfg" and adds it as the configuration's main
// text; the caller owns the returned configuration.
std::unique_ptr<MConfiguration> configurationOf(const std::string& text) {
    auto config = std::make_unique<MConfiguration>("data/game.cfg");
    MTextFile file;
    file.assignText(text.data(), static_cast<int32_t>(text.size()), "bench.cfg");
    config->addMainText(std::move(file));
    return config;
}

// A configuration the size of a large game.cfg.
const MConfiguration& sampleConfiguration() {
    // A function-local static, built by the lambda on first use and shared by every benchmark; for
    // i = 3 the lambda appends "bench_key_3=3.5\r\n".
    static std::unique_ptr<MConfiguration> config = [] {
        std::string text;
        for (int i = 0; i < kKeyCount; ++i)
            text += "bench_key_" + std::to_string(i) + "=" + std::to_string(i) + ".5\r\n";
        return configurationOf(text);
    }();
    return *config;
}

// Interns one symbol per index, from prefix plus "0" up to prefix plus "199", before any timing
// starts, so the timed loops measure only the lookup.
std::vector<Symbol*> keys(const char* prefix) {
    std::vector<Symbol*> symbols;
    for (int i = 0; i < kKeyCount; ++i)
        symbols.push_back(intern((prefix + std::to_string(i)).c_str()));
    return symbols;
}

void BM_LookupExisting(benchmark::State& state) {
    const MConfiguration& config = sampleConfiguration();
    // The same names the sample configuration was written with, so each lookup finds its entry.
    std::vector<Symbol*> symbols = keys("bench_key_");
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(config.getInt(symbols[next], -1));
        // Wraps from 199 back to 0, so the keys are looked up in turn.
        next = (next + 1) % symbols.size();
    }
}
BENCHMARK(BM_LookupExisting);

void BM_LookupMissing(benchmark::State& state) {
    const MConfiguration& config = sampleConfiguration();
    // No entry starts with this prefix, so every lookup misses and takes the not-found path.
    std::vector<Symbol*> symbols = keys("bench_absent_");
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(config.getInt(symbols[next], -1));
        next = (next + 1) % symbols.size();
    }
}
BENCHMARK(BM_LookupMissing);

void BM_LookupFirstItem(benchmark::State& state) {
    // A configuration of one key whose value holds two comma-separated items, built separately
    // from the shared sample.
    std::unique_ptr<MConfiguration> config = configurationOf("BuildAtlasTexturesExtensions=png,dds\r\n");
    Symbol* key = intern("BuildAtlasTexturesExtensions");
    for (auto _ : state)
        benchmark::DoNotOptimize(config->getFirstItem(key, nullptr));
}
BENCHMARK(BM_LookupFirstItem);

} // namespace

BENCHMARK_MAIN();
