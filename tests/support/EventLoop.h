#pragma once
// Bounded runs of Qt's event loop for the tests of the layer and the window:
// every wait has a deadline, so something that never happens fails the test
// instead of hanging it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>

// Runs the event loop until done() holds or deadlineMs pass; true if done.
inline bool PumpUntil(const std::function<bool()>& done, int deadlineMs = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > deadlineMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(1);
  }
  return true;
}

// Runs the event loop for about ms milliseconds.
inline void Pump(int ms) {
  PumpUntil([] { return false; }, ms);
}
