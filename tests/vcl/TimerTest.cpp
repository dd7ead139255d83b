// The timer: periodic while enabled; enabling it again while enabled
// neither restarts its countdown nor adds an event.
//
// No test here reads a clock. Where the countdown matters, the test sleeps
// without handling events: a sleep lasts at least as long as asked, so a
// countdown that was kept is surely due afterwards, and one look at the
// event queue must then deliver exactly one event.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "LayerTestSupport.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timer.SetEnabled(false);
    timer.SetInterval(100);
    timer.OnTimer = [this](TObject* sender) {
      EXPECT_EQ(sender, &timer);
      ++events;
    };
  }
  TTimer timer{nullptr};
  int events = 0;
};

TEST_F(TimerTest, EnablingAnEnabledTimerKeepsItsCountdown) {
  timer.SetEnabled(true);
  QThread::msleep(60);
  timer.SetEnabled(true);  // must not start the 100 ms again
  QThread::msleep(60);     // 120 ms since the first enable, only 60 since the second
  QCoreApplication::processEvents();
  EXPECT_EQ(events, 1) << "the countdown was restarted by the second SetEnabled(true)";
  timer.SetEnabled(false);
  Pump(250);
  EXPECT_EQ(events, 1) << "a disabled timer raised another event";
}

TEST_F(TimerTest, IsPeriodicWhileEnabledAndSilentOnceDisabled) {
  timer.SetInterval(30);
  timer.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return events >= 4; }, 10000));
  timer.SetEnabled(false);
  const int whileEnabled = events;
  Pump(150);
  EXPECT_EQ(events, whileEnabled);
}

TEST_F(TimerTest, MissedExpiriesGiveOneEventNotABurst) {
  timer.SetInterval(30);
  timer.SetEnabled(true);
  QThread::msleep(200);  // several intervals pass without the event loop
  QCoreApplication::processEvents();
  EXPECT_EQ(events, 1);
  timer.SetEnabled(false);
}

TEST_F(TimerTest, DisablingFromItsOwnHandlerMakesItOneShot) {
  timer.OnTimer = [this](TObject*) {
    ++events;
    timer.SetEnabled(false);
  };
  timer.SetInterval(20);
  timer.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return events >= 1; }, 10000));
  Pump(200);
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(timer.Enabled());
}

}  // namespace
