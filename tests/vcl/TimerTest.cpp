// The timer: periodic while enabled; enabling it again while enabled
// neither restarts its countdown nor adds an event.
#include <gtest/gtest.h>

#include <vector>

#include "LayerTestSupport.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timer.SetEnabled(false);
    timer.SetInterval(100);
    timer.OnTimer = [this](TObject* sender) {
      EXPECT_EQ(sender, &timer);
      times.push_back(clock.elapsed());
    };
    clock.start();
  }
  TTimer timer{nullptr};
  QElapsedTimer clock;
  std::vector<qint64> times;
};

TEST_F(TimerTest, EnablingAnEnabledTimerKeepsItsCountdown) {
  timer.SetEnabled(true);
  Pump(60);
  timer.SetEnabled(true);  // must not start the 100 ms again
  ASSERT_TRUE(PumpUntil([&] { return !times.empty(); }, 1000));
  timer.SetEnabled(false);
  EXPECT_GE(times[0], 95);
  EXPECT_LT(times[0], 155) << "the countdown was restarted by the second SetEnabled(true)";
  Pump(250);
  EXPECT_EQ(times.size(), 1u) << "a disabled timer raised another event";
}

TEST_F(TimerTest, IsPeriodicWhileEnabled) {
  timer.SetInterval(30);
  timer.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return times.size() >= 4; }, 2000));
  timer.SetEnabled(false);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 25) << "event " << i;
}

TEST_F(TimerTest, DisablingFromItsOwnHandlerMakesItOneShot) {
  timer.OnTimer = [this](TObject*) {
    times.push_back(clock.elapsed());
    timer.SetEnabled(false);
  };
  timer.SetInterval(20);
  timer.SetEnabled(true);
  Pump(200);
  EXPECT_EQ(times.size(), 1u);
  EXPECT_FALSE(timer.Enabled());
}

}  // namespace
