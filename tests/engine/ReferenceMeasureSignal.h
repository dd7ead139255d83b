#pragma once

// A plain per-sample measuring object, written independently of the engine's
// code: CMeasureSignal's operations step by step, with its own sources and
// filters (literal weights and divisors), one virtual source call and one
// virtual filter call per sample, and no fast path. It is the oracle of the
// differential tests and the baseline of the benchmarks. MeasureStateOf
// gives its complete state in the record the tests read the engine into.
// Measure and GetDisplayData stay out of line, as the engine's library calls
// are, so that a caller's loop cannot inline and devirtualise them.

#include <array>
#include <cstdint>

#include "engine/MeasureSignal.h"
#include "tests/support/MeasureState.h"

namespace reference {

class Source {
 public:
  virtual std::int16_t GetSignal() = 0;
  virtual void SetSignalData(std::int32_t size, const std::int16_t* data) = 0;
  virtual void Reset() = 0;

 protected:
  ~Source() = default;
};

class DemoSource final : public Source {
 public:
  std::int16_t GetSignal() override {
    const std::int16_t v = DEMO_WAVE_TABLE[index];
    index = static_cast<std::uint16_t>(index + 1 >= 20 ? 0 : index + 1);
    return v;
  }
  void SetSignalData(std::int32_t, const std::int16_t*) override {}
  void Reset() override { index = 0; }

  std::uint16_t index = 0;
};

class BufferSource final : public Source {
 public:
  std::int16_t GetSignal() override {
    if (size == 0) {
      return 0;
    }
    const std::int16_t v = data[index];
    ++index;
    if (index >= size) {
      index = 0;
    }
    return v;
  }
  void SetSignalData(std::int32_t n, const std::int16_t* d) override {
    const bool empty = n <= 0 || d == nullptr;
    size = empty ? 0 : static_cast<std::uint32_t>(n);
    data = empty ? nullptr : d;
    index = 0;
  }
  void Reset() override { index = 0; }

  std::uint32_t index = 0;
  std::uint32_t size = 0;
  const std::int16_t* data = nullptr;
};

class Filter {
 public:
  virtual std::int16_t Apply(std::int16_t x) = 0;
  virtual std::uint16_t Delay() const = 0;
  virtual void Reset() = 0;

 protected:
  ~Filter() = default;
};

// Weighted moving average over a ring of Ring entries; Weights newest first.
template <unsigned Ring, unsigned Taps>
class RingFilter final : public Filter {
 public:
  RingFilter(const std::array<std::int32_t, Taps>& w, std::int32_t d, std::uint16_t delay)
      : weights(w), divisor(d), delaySamples(delay) {}
  std::int16_t Apply(std::int16_t x) override {
    history[position] = x;
    std::int32_t sum = 0;
    for (unsigned k = 0; k < Taps; ++k) {
      sum += weights[k] * history[(position - k) & (Ring - 1)];
    }
    position = static_cast<std::uint16_t>((position + 1) & (Ring - 1));
    return static_cast<std::int16_t>(sum / divisor);
  }
  std::uint16_t Delay() const override { return delaySamples; }
  void Reset() override {
    history.fill(0);
    position = 0;
  }

  std::array<std::int32_t, Taps> weights;
  std::int32_t divisor;
  std::uint16_t delaySamples;
  std::array<std::int16_t, Ring> history{};
  std::uint16_t position = 0;
};

class MeasureSignal {
 public:
  MeasureSignal() { ResetMeasure(); }
  MeasureSignal(const MeasureSignal&) = delete;
  MeasureSignal& operator=(const MeasureSignal&) = delete;

  void SetBehavior(std::uint16_t flag) {
    behavior = flag == 0 ? static_cast<Source*>(&system) : &demo;
    ResetMeasure();
    behavior->Reset();
  }
  void SetFilter(std::uint16_t type) {
    filterOn = 1;
    if (type == 1) {
      filter = &typeA;
      filter->Reset();
    } else if (type == 2) {
      filter = &typeB;
      filter->Reset();
    } else {
      filterOn = 0;
    }
    ResetMeasure();
  }
  void SetSignalData(std::int32_t n, const std::int16_t* d) {
    if (behavior != nullptr) {
      behavior->SetSignalData(n, d);
    }
  }
  [[gnu::noinline]] void Measure(std::uint16_t count) {
    if (behavior == nullptr) {
      return;
    }
    running = 1;
    do {
      value = behavior->GetSignal();
      if (filterOn == 1) {
        value = filter->Apply(value);
      }
      if (hasValue == 0) {
        max = min = lastMin = lastMax = value;
        hasValue = 1;
      } else {
        if (value > max) {
          max = value;
        }
        if (value < min) {
          min = value;
        }
      }
      if (count != 0) {
        --count;
        if (count == 0) {
          running = 0;
        }
      }
    } while (running != 0);
  }
  [[gnu::noinline]] void GetDisplayData(T_DATASET_FOR_DISPLAY* out) {
    if (lastMax < max && lastMax > min) {
      min = static_cast<std::int16_t>(lastMax + 1);
    } else if (lastMin > min && lastMin < max) {
      max = static_cast<std::int16_t>(lastMin - 1);
    }
    out->Max = max;
    out->Min = min;
    lastMax = max;
    lastMin = min;
  }
  std::uint16_t GetDelay() const { return filterOn == 1 ? filter->Delay() : 0; }
  void Stop() { running = 0; }
  void ResetMeasure() {
    max = min = lastMax = lastMin = 0;
    running = 1;
    hasValue = 0;
  }
  // The source and the applied filter reset, SeekSampleCount(sample)
  // samples taken one by one, then ResetMeasure.
  void Seek(std::uint32_t sample) {
    if (behavior == nullptr) {
      return;
    }
    behavior->Reset();
    if (filterOn == 1) {
      filter->Reset();
    }
    for (std::uint64_t n = SeekSampleCount(sample); n != 0; --n) {
      value = behavior->GetSignal();
      if (filterOn == 1) {
        value = filter->Apply(value);
      }
    }
    ResetMeasure();
  }
  // A count of samples that leaves the same state as `sample` samples from
  // the start: `sample` itself while it is small, else one taken modulo the
  // common period of the source and the longest ring (16). After a whole
  // number of common periods the source index and ring position are back
  // in phase, and once one common period has been taken the ring holds only
  // source samples, so the two counts leave the same source, ring and value.
  std::uint64_t SeekSampleCount(std::uint32_t sample) const {
    const std::uint64_t period = behavior == &demo ? 20 : (system.size == 0 ? 1 : system.size);
    std::uint64_t common = period;
    while (common % 16 != 0) {
      common += period;
    }
    return sample < 2 * common ? sample : common + sample % common;
  }

  friend MeasureState MeasureStateOf(const MeasureSignal& m) {
    MeasureState s;
    s.FilterOn = m.filterOn;
    s.HasValue = m.hasValue;
    s.Value = m.value;
    s.Max = m.max;
    s.Min = m.min;
    s.LastMax = m.lastMax;
    s.LastMin = m.lastMin;
    s.Running = m.running;
    if (m.behavior != nullptr) {
      s.Source = m.behavior == &m.system ? SOURCE_BUFFER : SOURCE_DEMO;
    }
    s.Filter = m.filter == nullptr ? FILTER_NONE : (m.filter == &m.typeA ? FILTER_TYPE_A : FILTER_TYPE_B);
    s.SystemIndex = m.system.index;
    s.SystemSize = m.system.size;
    s.SystemData = m.system.data;
    s.DemoIndex = m.demo.index;
    s.HistoryA = m.typeA.history;
    s.PositionA = m.typeA.position;
    s.HistoryB = m.typeB.history;
    s.PositionB = m.typeB.position;
    return s;
  }

 private:
  std::uint16_t filterOn = 0;
  std::uint16_t hasValue = 0;
  std::int16_t value = 0;
  std::int16_t max = 0;
  std::int16_t min = 0;
  std::int16_t lastMax = 0;
  std::int16_t lastMin = 0;
  std::uint16_t running = 1;
  Source* behavior = nullptr;
  Filter* filter = nullptr;
  BufferSource system;
  DemoSource demo;
  RingFilter<8, 7> typeA{{1, 4, 4, 6, 4, 4, 1}, 24, 3};
  RingFilter<16, 11> typeB{{1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1}, 12, 5};
};

}  // namespace reference
