#pragma once
// Test rows for a family of loops (engine/KernelVariants.h): one row per
// variant of the family's table, named after it. A row whose variant this
// build or processor lacks is skipped, visibly; every other row runs, so the
// portable variant is tested on every machine and the fast one wherever the
// processor has it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/KernelVariants.h"

template <typename Set>
std::vector<std::string> VariantNames(const sigmetra::kernels::CKernelFamily<Set>& family) {
  std::vector<std::string> names;
  for (const auto& variant : family) names.push_back(variant.name);
  return names;
}

inline std::string VariantRowName(const testing::TestParamInfo<std::string>& row) { return row.param; }

// A test per variant of the family Family() returns. Variant() is the
// variant's loops; with the second argument true the family's callers use
// it, too, while the test runs.
template <typename Set, const sigmetra::kernels::CKernelFamily<Set>& (*Family)(), bool UseForCallers = false>
class TKernelVariantTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    FSet = Family().Runnable(GetParam());
    if (FSet == nullptr) {
      GTEST_SKIP() << "no " << GetParam() << " variant on this build or processor";
    }
    if (UseForCallers) FUse = std::make_unique<sigmetra::kernels::CUseKernelVariant<Set>>(Family(), *FSet);
  }
  void TearDown() override { FUse.reset(); }
  const Set& Variant() const { return *FSet; }

 private:
  const Set* FSet = nullptr;
  std::unique_ptr<sigmetra::kernels::CUseKernelVariant<Set>> FUse;
};

// The variant a family's callers use is the last of its table that runs
// here: the fast one wherever the processor has it.
template <typename Set>
void ExpectTheFastestRunnableIsChosen(const sigmetra::kernels::CKernelFamily<Set>& family) {
  const Set* fastest = nullptr;
  std::string name;
  for (const auto& variant : family) {
    if (family.Runs(variant)) {
      fastest = variant.set;
      name = variant.name;
    }
  }
  ASSERT_NE(fastest, nullptr) << "the portable variant runs everywhere";
  EXPECT_EQ(&family.Chosen(), fastest) << "expected " << name;
}
