#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

// How a family of loops chooses among its variants. A family is a table of
// variants, the portable one first and each faster one after it with the
// processor feature it needs; the first call takes the last variant that
// this build has and the processor can run. The choice is a pointer read at
// each call: no resolver runs while the program is loaded, so the
// sanitizers' runtimes (ThreadSanitizer's above all) live with it. Tests run
// every variant the processor can run: from the table, or by making one the
// chosen variant for a while (CUseKernelVariant).
//
// x86-64 builds for GCC and Clang carry AVX2 variants, compiled for AVX2
// function by function (SIGMETRA_AVX2) while the rest of the program stays
// within plain x86-64.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SIGMETRA_HAVE_AVX2_KERNELS 1
#define SIGMETRA_AVX2 __attribute__((target("avx2")))
#else
#define SIGMETRA_HAVE_AVX2_KERNELS 0
#endif

namespace sigmetra::kernels {

enum class EProcessorFeature { None, Avx2 };

// Whether the processor this runs on has the feature.
inline bool ProcessorHas(EProcessorFeature feature) {
  switch (feature) {
    case EProcessorFeature::None:
      return true;
    case EProcessorFeature::Avx2:
#if SIGMETRA_HAVE_AVX2_KERNELS
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

// One row of a family's table. Set is the family's struct of loops.
template <typename Set>
struct KernelVariant {
  const char* name;  // "portable", "avx2": names test rows, so letters and digits only
  EProcessorFeature needs;
  const Set* set;  // nullptr where this build has no such variant
};

template <typename Set>
class CUseKernelVariant;

template <typename Set>
class CKernelFamily {
 public:
  // variants[0] is the portable variant, which every build has.
  template <std::size_t N>
  constexpr explicit CKernelFamily(const KernelVariant<Set> (&variants)[N])
      : m_variants(variants), m_count(N), m_chosen(nullptr) {}

  CKernelFamily(const CKernelFamily&) = delete;
  CKernelFamily& operator=(const CKernelFamily&) = delete;

  // The variant the callers use: chosen at the first call.
  const Set& Chosen() const {
    const Set* chosen = m_chosen.load(std::memory_order_acquire);
    if (chosen == nullptr) {
      chosen = Best();
      m_chosen.store(chosen, std::memory_order_release);
    }
    return *chosen;
  }

  std::size_t Count() const { return m_count; }
  const KernelVariant<Set>& operator[](std::size_t i) const { return m_variants[i]; }
  const KernelVariant<Set>* begin() const { return m_variants; }
  const KernelVariant<Set>* end() const { return m_variants + m_count; }

  // The loops of the variant with this name; nullptr where this build has
  // none or the processor cannot run them.
  const Set* Runnable(std::string_view name) const {
    for (const KernelVariant<Set>& variant : *this) {
      if (name == variant.name) {
        return Runs(variant) ? variant.set : nullptr;
      }
    }
    return nullptr;
  }

  static bool Runs(const KernelVariant<Set>& variant) {
    return variant.set != nullptr && ProcessorHas(variant.needs);
  }

 private:
  friend class CUseKernelVariant<Set>;

  const Set* Best() const {
    const Set* best = m_variants[0].set;
    for (const KernelVariant<Set>& variant : *this) {
      if (Runs(variant)) {
        best = variant.set;
      }
    }
    return best;
  }

  const KernelVariant<Set>* m_variants;
  std::size_t m_count;
  mutable std::atomic<const Set*> m_chosen;
};

// Makes one variant the one a family's callers use while this lives, and
// then restores the choice before it: for tests that run the engine with
// each variant. Not for concurrent use with another such override of the
// same family.
template <typename Set>
class CUseKernelVariant {
 public:
  CUseKernelVariant(const CKernelFamily<Set>& family, const Set& set)
      : m_family(family), m_previous(&family.Chosen()) {
    m_family.m_chosen.store(&set, std::memory_order_release);
  }
  ~CUseKernelVariant() { m_family.m_chosen.store(m_previous, std::memory_order_release); }

  CUseKernelVariant(const CUseKernelVariant&) = delete;
  CUseKernelVariant& operator=(const CUseKernelVariant&) = delete;

 private:
  const CKernelFamily<Set>& m_family;
  const Set* m_previous;
};

}  // namespace sigmetra::kernels
