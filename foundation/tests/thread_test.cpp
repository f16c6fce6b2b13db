#include <gtest/gtest.h>

#include <atomic>

#include "ysync.h"
#include "ythread.h"

namespace {

// Counts its runs; each run posts `ran` and then waits for `release`.
struct Worker : YThreadClass {
  YEventC ran, release;
  std::atomic<int> runs{0};
  void Action() override {
    runs++;
    ran.Post();
    release.Wait(sys::kInfinite);
  }
};

TEST(ThreadTest, StartJoinAndStartAgain) {
  Worker w;
  EXPECT_EQ(w.ThreadHandle(), nullptr);
  EXPECT_TRUE(w.Join(0));  // never started
  ASSERT_TRUE(w.Start());
  EXPECT_FALSE(w.Start());  // its thread is still open
  EXPECT_EQ(w.ran.Wait(sys::kInfinite), SEM_EVENT);
  EXPECT_FALSE(w.Join(0));  // still running: stays joinable
  EXPECT_FALSE(w.Join(20));
  EXPECT_NE(w.ThreadHandle(), nullptr);
  w.release.Post();
  EXPECT_TRUE(w.Join(sys::kInfinite));
  EXPECT_EQ(w.ThreadHandle(), nullptr);

  w.ran.Clear();
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(w.ran.Wait(sys::kInfinite), SEM_EVENT);
  EXPECT_TRUE(w.Join(sys::kInfinite));
  EXPECT_EQ(w.runs.load(), 2);
}

TEST(ThreadTest, BaseStopForgetsARunningThread) {
  // The thread outlives the object's interest in it, so it uses events that outlive the test.
  static YEventC go, done;
  struct Forgotten : YThreadClass {
    void Action() override {
      go.Wait(sys::kInfinite);
      done.Post();
    }
  } w;
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(w.Stop(), 1);
  EXPECT_EQ(w.ThreadHandle(), nullptr);
  EXPECT_TRUE(w.Join(0));  // nothing left to join
  EXPECT_EQ(w.Stop(), 1);  // already stopped
  go.Post();
  EXPECT_EQ(done.Wait(sys::kInfinite), SEM_EVENT);  // it ran on regardless
}

TEST(ThreadTest, PriorityLevels) {
  struct {
    int level;
    int platform;
  } cases[] = {{0, 1}, {1, -1}, {2, 2}, {3, -15}, {4, -2}, {5, 0}, {6, 15}, {9, 0}, {-1, 0}};
  for (auto& c : cases) EXPECT_EQ(YThreadClass::PlatformPriority(c.level), c.platform) << c.level;

  Worker w;
  EXPECT_EQ(w.Priority(), 5);
  w.SetPriority(9);  // no thread yet: applied by Start
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(sys::ThreadGetPriority(w.ThreadHandle()), 0);
  w.SetPriority(1);
  EXPECT_EQ(sys::ThreadGetPriority(w.ThreadHandle()), -1);
  w.release.Post();
  EXPECT_TRUE(w.Join(sys::kInfinite));
}

}  // namespace
