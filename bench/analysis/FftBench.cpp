// The FFT libraries that Debian packages under a licence an MIT program may
// link and ship, each on the transform a spectrum makes: the DFT of N real
// values, N = 256 ... 65536, giving the N/2 + 1 values of k = 0 ... N/2.
//   - KISS FFT's C library (libkissfft-float, BSD-3-Clause): single
//     precision only, as Debian builds it;
//   - KISS FFT's C++ class template (kissfft.hh, header-only, the same
//     package), in double precision;
//   - Eigen's FFT module (unsupported/Eigen/FFT, MPL-2.0, header-only), in
//     double precision, on its own KISS FFT back end.
// Each runs one plan, made before the timing, on one thread. Then two real
// segments as the real and the imaginary part of one complex transform of
// N values (per pair of transforms, so its time is that of two), as the
// spectrum transforms them: through KISS FFT's class, and through the
// spectrum's own transform in each of its variants, which it runs.

#include <benchmark/benchmark.h>
#include <kiss_fftr.h>

#include <complex>
#include <cstdint>
#include <cstdlib>
#include <kissfft.hh>
#include <string>
#include <unsupported/Eigen/FFT>
#include <vector>

#include "analysis/SpectrumTransform_p.h"

namespace {

template <class T>
std::vector<T> RealInput(std::size_t n) {
  std::vector<T> values(n);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (T& v : values) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    v = static_cast<T>(static_cast<std::int16_t>(state >> 20));
  }
  return values;
}

void Transforms(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_KissFftC_Float(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<float> input = RealInput<float>(n);
  std::vector<kiss_fft_cpx> output(n / 2 + 1);
  kiss_fftr_cfg plan = kiss_fftr_alloc(static_cast<int>(n), 0, nullptr, nullptr);
  for (auto _ : state) {
    kiss_fftr(plan, input.data(), output.data());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  kiss_fftr_free(plan);
  Transforms(state, n);
}

void BM_KissFftHh_Double(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<double> input = RealInput<double>(n);
  std::vector<std::complex<double>> output(n / 2);
  const kissfft<double> plan(n / 2, false);  // the real transform runs on N/2 complex values
  for (auto _ : state) {
    plan.transform_real(input.data(), output.data());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  Transforms(state, n);
}

void BM_KissFftHh_Double_PairOfReals(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<double> a = RealInput<double>(n);
  std::vector<std::complex<double>> input(n), output(n);
  for (std::size_t i = 0; i < n; ++i) input[i] = {a[i], a[n - 1 - i]};
  const kissfft<double> plan(n, false);
  for (auto _ : state) {
    plan.transform(input.data(), output.data());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  Transforms(state, 2 * n);
}

// The spectrum's own transform in place on real and imaginary parts apart
// (two real segments as the two), in each variant this processor runs;
// the input is written anew before each transform, as the spectrum does.
void BM_SplitTransform_PairOfReals(benchmark::State& state, const char* name) {
  const auto& variants = sigmetra::analysis::SpectrumKernelVariants();
  const sigmetra::analysis::TSpectrumKernelSet* set = nullptr;
  for (const auto& variant : variants)
    if (std::string(variant.name) == name && variants.Runs(variant)) set = variant.set;
  if (set == nullptr) {
    state.SkipWithError("this variant does not run here");
    return;
  }
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<double> a = RealInput<double>(n);
  std::vector<double> re(n), im(n);
  const auto plan = set->MakeSplitTransform(static_cast<std::uint32_t>(n));
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      re[i] = a[i];
      im[i] = a[n - 1 - i];
    }
    plan->Forward(re.data(), im.data());
    benchmark::DoNotOptimize(re.data());
    benchmark::ClobberMemory();
  }
  Transforms(state, 2 * n);
}
BENCHMARK_CAPTURE(BM_SplitTransform_PairOfReals, portable, "portable")
    ->ArgName("N")
    ->RangeMultiplier(2)
    ->Range(256, 65536);
BENCHMARK_CAPTURE(BM_SplitTransform_PairOfReals, avx2, "avx2")
    ->ArgName("N")
    ->RangeMultiplier(2)
    ->Range(256, 65536);

void BM_EigenFft_Double(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<double> input = RealInput<double>(n);
  std::vector<std::complex<double>> output(n / 2 + 1);
  Eigen::FFT<double> plan;
  plan.SetFlag(Eigen::FFT<double>::HalfSpectrum);
  plan.fwd(output.data(), input.data(), static_cast<Eigen::Index>(n));  // makes the plan
  for (auto _ : state) {
    plan.fwd(output.data(), input.data(), static_cast<Eigen::Index>(n));
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  Transforms(state, n);
}

BENCHMARK(BM_KissFftC_Float)->ArgName("N")->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_KissFftHh_Double)->ArgName("N")->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_KissFftHh_Double_PairOfReals)->ArgName("N")->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_EigenFft_Double)->ArgName("N")->RangeMultiplier(2)->Range(256, 65536);

}  // namespace

BENCHMARK_MAIN();
