// What the machine itself gives on 1 to 15 threads, as the ceiling for the
// tracer's speed-up: every thread runs the same loop on its own data, and the
// rates add up over the threads. BM_ComputeBound does float arithmetic in
// registers only (what cores give when they share nothing); BM_MemoryStreaming
// reads a buffer of its own far larger than the shared cache (what the memory
// bus gives them together). The speed-up on N threads is the rate on N over
// the rate on 1, its share per core that divided by N.
//
//   flock /tmp/corvel-bench.lock RayTracerMachineBench --benchmark_repetitions=3
//       --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Eight independent chains of float multiply and add, as much work in flight
// as a core takes without waiting on memory.
void BM_ComputeBound(benchmark::State& state)
{
    constexpr int steps = 1 << 20;
    float chain[8] = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f};
    const float scale = 0.999999f, offset = 1e-7f;
    for (auto _ : state) {
        for (int step = 0; step < steps; ++step)
            for (float& x : chain) {
                x = x * scale + offset;
                benchmark::DoNotOptimize(x);
            }
    }
    state.SetItemsProcessed(state.iterations() * steps * 8);
}

// Sums 64 MB of its own per thread, twice the last-level cache, so that every
// pass comes from memory.
void BM_MemoryStreaming(benchmark::State& state)
{
    const std::vector<std::uint64_t> buffer((std::size_t(64) << 20) / sizeof(std::uint64_t), 1);
    for (auto _ : state) {
        std::uint64_t sums[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < buffer.size(); i += 4)
            for (int k = 0; k < 4; ++k)
                sums[k] += buffer[i + std::size_t(k)];
        benchmark::DoNotOptimize(sums);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(buffer.size() * sizeof(std::uint64_t)));
}

void threadCounts(benchmark::internal::Benchmark* b)
{
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    for (const int threads : {1, 2, 4, 8, 12, 15})
        if (threads <= cores)
            b->Threads(threads);
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ComputeBound)->Apply(threadCounts);
BENCHMARK(BM_MemoryStreaming)->Apply(threadCounts);

}  // namespace

BENCHMARK_MAIN();
