// The spectrum's transform compiled for AVX2, in a namespace of its own so
// that its functions never stand in for the portable ones (both are inline
// functions, which the linker would otherwise take as one).
// The standard headers it includes come first, outside the AVX2 region, so
// that nothing of the standard library is compiled for AVX2 here.

#include "analysis/SpectrumTransform_p.h"

#if SIGMETRA_HAVE_AVX2_SPECTRUM

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#pragma GCC push_options
#pragma GCC target("avx2")
namespace sigmetra::analysis::avx2 {
#include "analysis/SplitTransform_p.h"
}  // namespace sigmetra::analysis::avx2
#pragma GCC pop_options

namespace sigmetra::analysis {

std::unique_ptr<TSpectrumSplitTransform> MakeAvx2SplitTransform(std::uint32_t n) {
  return std::make_unique<avx2::TSplitTransformOf>(n);
}

}  // namespace sigmetra::analysis

#endif
