// Opening a 1 MiB data log: the scan for the append position walks every
// header and record from the start of datalog.bin.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "model/datalog.h"

namespace {
void BM_DatalogOpenOneMiB(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path old = fs::current_path();
    char tmpl[] = "/tmp/txbench-datalog-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    fs::current_path(dir);
    // Runs of 1 + 2-byte records (one timer), a header every 100 records,
    // filling all but the last kilobyte.
    std::vector<uint8_t> log;
    const size_t size = 1 << 20;
    while (log.size() + 19 + 100 * 3 < size - 1024) {
        uint8_t header[19] = {DATALOG_HEADER_ID, DATALOG_HEADER_ID2, 0, 1};
        log.insert(log.end(), header, header + sizeof header);
        for (int r = 0; r < 100; r++) log.insert(log.end(), {DATALOG_MARKER, 1, 0});
    }
    log.resize(size, 0);
    FILE* f = fopen("datalog.bin", "wb");
    fwrite(log.data(), 1, log.size(), f);
    fclose(f);
    for (auto _ : state) DATALOG_Init();
    fs::remove("datalog.bin");
    DATALOG_Init();  // closes it
    fs::current_path(old);
    fs::remove_all(dir);
}
BENCHMARK(BM_DatalogOpenOneMiB)->Unit(benchmark::kMillisecond);
}  // namespace
