// The spectrum of 10^9 samples (random 16-bit values in memory, 2 GB) at
// N = 4096 on every core and on one, as `sigmetra spectrum` computes it
// after the reading: the target is at most a second on every core. The
// streamed spectrum takes the same samples in the reader's pieces of 24M
// samples, as `sigmetra spectrum` hands them on.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/Spectrum.h"
#include "analysis/StreamedSpectrum.h"
#include "signalfile/SignalFile.h"

namespace {

constexpr std::uint64_t SAMPLES = 1000000000;

const std::vector<std::int16_t>& Samples() {
  static const std::vector<std::int16_t> samples = [] {
    std::vector<std::int16_t> s(SAMPLES);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::int16_t& v : s) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      v = static_cast<std::int16_t>(state >> 20);
    }
    return s;
  }();
  return samples;
}

// args: filter, segment N, threads (0: all), samples
void BM_Spectrum(benchmark::State& state) {
  const auto count = static_cast<std::uint64_t>(state.range(3));
  const TTraceValues values(TTraceSignal::Buffer(Samples().data(), count),
                            TTrace::Filtered(static_cast<std::uint16_t>(state.range(0))));
  for (auto _ : state) {
    const TSpectrum spectrum = ComputeSpectrum(values, 0, count, static_cast<std::uint32_t>(state.range(1)),
                                               static_cast<unsigned>(state.range(2)));
    benchmark::DoNotOptimize(spectrum.Power.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_Spectrum)
    ->ArgNames({"filter", "N", "threads", "samples"})
    ->Args({FILTER_NONE, 4096, 0, 1000000000})
    ->Args({FILTER_TYPE_A, 4096, 0, 1000000000})
    ->Args({FILTER_TYPE_B, 4096, 0, 1000000000})
    ->Args({FILTER_NONE, 256, 0, 1000000000})
    ->Args({FILTER_NONE, 65536, 0, 1000000000})
    ->Args({FILTER_NONE, 4096, 1, 100000000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// args: filter, segment N, threads (0: all), samples
void BM_StreamedSpectrum(benchmark::State& state) {
  const auto count = static_cast<std::uint64_t>(state.range(3));
  const std::int16_t* const samples = Samples().data();
  const TTrace trace = TTrace::Filtered(static_cast<std::uint16_t>(state.range(0)));
  for (auto _ : state) {
    TStreamedSpectrum streamed(trace, 0, UINT64_MAX, static_cast<std::uint32_t>(state.range(1)),
                               static_cast<unsigned>(state.range(2)));
    for (std::uint64_t first = 0; first < count; first += TSignalSamples::DefaultPieceSamples) {
      const TSamplePiece piece{
          first, samples + first,
          static_cast<std::size_t>(
              std::min<std::uint64_t>(TSignalSamples::DefaultPieceSamples, count - first)),
          static_cast<std::size_t>(std::min<std::uint64_t>(first, TSignalPiece::MaxHistory))};
      streamed.Take(&piece, 1);
    }
    const TSpectrum spectrum = streamed.Spectrum();
    benchmark::DoNotOptimize(spectrum.Power.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_StreamedSpectrum)
    ->ArgNames({"filter", "N", "threads", "samples"})
    ->Args({FILTER_NONE, 4096, 0, 1000000000})
    ->Args({FILTER_TYPE_B, 4096, 0, 1000000000})
    ->Args({FILTER_NONE, 65536, 0, 1000000000})
    ->Args({FILTER_NONE, 4096, 1, 100000000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
