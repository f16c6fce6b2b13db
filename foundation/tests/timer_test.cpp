#include <gtest/gtest.h>

#include <atomic>

#include "ytimer.h"
#include "ywaitset.h"

namespace {

// Bounds are generous: the machines are shared, and ticks may step by 16 ms.
TEST(TimerTest, FiresOnceAfterTheTimeAndStaysSignalled) {
  YTimerEventC t;
  EXPECT_EQ(t.Wait(0), SEM_TIMEOUT);
  unsigned start = sys::TickCount();
  EXPECT_EQ(t.SetTimer(50), SEM_SUCCESS);
  EXPECT_EQ(t.Wait(0), SEM_TIMEOUT);
  EXPECT_EQ(t.Wait(10000), SEM_EVENT);
  unsigned elapsed = sys::TickCount() - start;
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 5000u);
  EXPECT_EQ(t.Wait(0), SEM_EVENT);
  EXPECT_EQ(t.SetTimer(sys::kInfinite), SEM_SUCCESS);  // clears and arms nothing
  EXPECT_EQ(t.Wait(100), SEM_TIMEOUT);
  EXPECT_EQ(t.SetTimer(0), SEM_SUCCESS);
  EXPECT_EQ(t.Wait(10000), SEM_EVENT);
}

TEST(TimerTest, RearmReplacesThePendingTime) {
  YTimerEventC t;
  unsigned start = sys::TickCount();
  t.SetTimer(1000);
  sys::Sleep(100);
  t.SetTimer(50);
  EXPECT_EQ(t.Wait(10000), SEM_EVENT);
  unsigned elapsed = sys::TickCount() - start;
  EXPECT_GE(elapsed, 120u);
  EXPECT_LT(elapsed, 900u);  // not the first arming
}

TEST(TimerTest, KillDisarmsAndClears) {
  YTimerEventC t;
  t.SetTimer(50);
  sys::Sleep(10);
  EXPECT_EQ(t.KillTimer(), SEM_SUCCESS);
  EXPECT_EQ(t.Wait(300), SEM_TIMEOUT);
  t.SetTimer(0);
  ASSERT_EQ(t.Wait(10000), SEM_EVENT);
  t.KillTimer();
  EXPECT_EQ(t.Wait(0), SEM_TIMEOUT);
}

// Re-arms and kills that meet the deadline: once KillTimer has returned the event stays clear,
// and a re-arm to a far time is never undone by the expiry of the arming it replaced.
TEST(TimerTest, RearmAndKillNearTheDeadline) {
  YTimerEventC t;
  for (int i = 0; i < 300; i++) {
    t.SetTimer(unsigned(i % 3));
    if (i % 5) sys::Sleep(unsigned(i % 2));
    if (i % 2) {
      t.KillTimer();
      ASSERT_EQ(t.Wait(2), SEM_TIMEOUT) << "kill " << i;
    } else {
      t.SetTimer(60000);
      ASSERT_EQ(t.Wait(2), SEM_TIMEOUT) << "re-arm " << i;
    }
  }
  EXPECT_EQ(t.Wait(100), SEM_TIMEOUT);

  // Expiries at once, killed at once: the timer thread's late post must not survive the kill.
  for (int i = 0; i < 2000; i++) {
    t.SetTimer(0);
    if (i % 2) sys::Sleep(0);
    t.KillTimer();
    ASSERT_EQ(t.Wait(0), SEM_TIMEOUT) << "kill at once " << i;
    sys::Sleep(0);
    ASSERT_EQ(t.Wait(0), SEM_TIMEOUT) << "kill at once " << i;
  }
}

TEST(TimerTest, WorksInAWaitSet) {
  YTimerEventC t(3);
  YEventC other(4);
  YWaitSetC set;
  set.Add(&t);
  set.Add(&other);
  t.SetTimer(20);
  ASSERT_EQ(set.Wait(10000), SEM_EVENT);
  EXPECT_EQ(set.SignalledId(), 3);
}

// A derived timer whose OnTimer touches its own state, destroyed while it keeps firing.
struct Ticker : YTimerEventC {
  explicit Ticker(std::atomic<int>* calls) : calls(calls) {}
  ~Ticker() override {
    StopTimer();
    state = -1;
  }
  void OnTimer() override {
    state++;
    calls->fetch_add(1);
  }
  int state = 0;
  std::atomic<int>* calls;
};

TEST(TimerTest, OnTimerRunsOnceAndNeverAfterDestruction) {
  std::atomic<int> calls{0};
  {
    Ticker t(&calls);
    t.SetTimer(10);
    ASSERT_EQ(t.Wait(10000), SEM_EVENT);
    for (int i = 0; i < 100 && calls.load() == 0; i++) sys::Sleep(5);
    sys::Sleep(30);
    EXPECT_EQ(calls.load(), 1);  // one-shot
    for (int i = 0; i < 50; i++) t.SetTimer(0);  // firing around the destruction
  }
  int after = calls.load();
  sys::Sleep(50);
  EXPECT_EQ(calls.load(), after);

  YTimerEventC* armed = new YTimerEventC;
  armed->SetTimer(10000);
  delete armed;  // ends its thread at once
}

}  // namespace
