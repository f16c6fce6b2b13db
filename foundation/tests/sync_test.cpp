/*
 * Exercises events, mutexes, byte-order helpers and the tick and sleep wrappers, mostly through
 * the result codes they return. Mutex ownership belongs to a thread, so the mutex cases need a
 * second one: OnOtherThread runs a lambda to its end before returning, which lets the lambda write
 * plain locals by reference. Named objects reach beyond the process, so their names carry the
 * process id.
 */
#include <gtest/gtest.h>

#include <string>

#include "sync.h"
#include "ysync.h"
#include "ythread.h"

namespace {

// The process id keeps test runs at the same time apart. Within one process the same base gives
// the same name, so unrelated objects need different bases.
std::string UniqueName(const char* base) { return std::string(base) + std::to_string(sys::ProcessId()); }

// Runs a function on a thread of its own and joins it.
template <typename F>
void OnOtherThread(F f) {
  // Holds only a reference to the callable, which stays valid because the join below comes before
  // f goes out of scope.
  struct Runner : YThreadClass {
    explicit Runner(F& f) : f(f) {}
    void Action() override { f(); }
    F& f;
  } runner(f);
  // A failed assertion returns from this helper only; the calling test goes on with whatever its
  // variables held.
  ASSERT_TRUE(runner.Start());
  ASSERT_TRUE(runner.Join(sys::kInfinite));
}

TEST(SyncTest, ResultTexts) {
  struct {
    int code;
    const char* text;
  } cases[] = {{0, "SEM_SUCCESS"},     {1, "SEM_NO_MEMORY"},      {2, "SEM_TIMEOUT"},
               {3, "SEM_EVENT"},       {4, "SEM_NOT_FOUND"},      {5, "SEM_FATAL_ERROR"},
               {6, "SEM_UNKNOWN_RESULT"}, {-1, "SEM_UNKNOWN_RESULT"}, {1000, "SEM_UNKNOWN_RESULT"}};
  for (auto& c : cases) EXPECT_STREQ(SemResultText(c.code), c.text) << c.code;
}

TEST(SyncTest, EventIsManualResetAndStartsClear) {
  YEventC e;
  EXPECT_EQ(e.Wait(0), SEM_TIMEOUT);
  EXPECT_EQ(e.Post(), SEM_SUCCESS);
  // Posts are not counted: the single Clear below undoes both.
  EXPECT_EQ(e.Post(), SEM_SUCCESS);
  EXPECT_EQ(e.Wait(0), SEM_EVENT);
  EXPECT_EQ(e.Wait(sys::kInfinite), SEM_EVENT);  // a wait never resets
  EXPECT_EQ(e.Clear(), SEM_SUCCESS);
  EXPECT_EQ(e.Wait(0), SEM_TIMEOUT);
  EXPECT_EQ(e.Wait(20), SEM_TIMEOUT);
}

TEST(SyncTest, IdsDefaultToTheAddress) {
  YEventC plain;
  YEventC withId(42);
  // Without an explicit id the object's own address serves, so two live events get different ids
  // by default.
  EXPECT_EQ(plain.Id(), reinterpret_cast<YSyncId>(&plain));
  EXPECT_EQ(withId.Id(), 42);
  EXPECT_NE(plain.GetHandle(), nullptr);
}

TEST(SyncTest, PostFromAnotherThreadEndsAWait) {
  YEventC e;
  YEventC started;
  struct Poster : YThreadClass {
    YEventC* e;
    YEventC* started;
    void Action() override {
      started->Post();
      // Gives the main thread time to block on e first. If it comes late the test still passes,
      // since the event stays signalled.
      sys::Sleep(20);
      e->Post();
    }
  } poster;
  // Set before Start, because Action reads both pointers on the new thread.
  poster.e = &e;
  poster.started = &started;
  ASSERT_TRUE(poster.Start());
  EXPECT_EQ(started.Wait(sys::kInfinite), SEM_EVENT);
  EXPECT_EQ(e.Wait(sys::kInfinite), SEM_EVENT);
  EXPECT_TRUE(poster.Join(sys::kInfinite));
}

TEST(SyncTest, NamedEventsShareOneState) {
  std::string name = UniqueName("brivo_test_event_");
  YEventC a(name.c_str());
  // The two objects have different ids but one state, so a post or clear through either is seen by
  // the other.
  YEventC b(7, name.c_str());
  EXPECT_EQ(b.Wait(0), SEM_TIMEOUT);
  a.Post();
  EXPECT_EQ(b.Wait(0), SEM_EVENT);
  b.Clear();
  EXPECT_EQ(a.Wait(0), SEM_TIMEOUT);
  YEventC other(UniqueName("brivo_test_other_").c_str());
  a.Post();
  EXPECT_EQ(other.Wait(0), SEM_TIMEOUT);
}

TEST(SyncTest, ForeignHandleIsNotClosed) {
  YEventC owner;
  {
    YEventC guest(5, owner.GetHandle());
    EXPECT_EQ(guest.Post(), SEM_SUCCESS);
  }
  // Had the guest closed the borrowed handle on leaving its scope, these calls on the owner would
  // fail.
  EXPECT_EQ(owner.Wait(0), SEM_EVENT);
  EXPECT_EQ(owner.Clear(), SEM_SUCCESS);
  EXPECT_EQ(owner.Post(), SEM_SUCCESS);
}

TEST(SyncTest, NullHandleFailsButWaitAnswers) {
  // The cast selects the constructor taking a handle; a bare nullptr could convert to the name
  // pointer as well.
  YEventC none(1, sys::Handle(nullptr));
  EXPECT_EQ(none.Post(), SEM_CALL_FAILED);
  EXPECT_EQ(none.Clear(), SEM_CALL_FAILED);
  // Without a handle even an infinite wait returns at once as signalled, whereas Post and Clear
  // report the failure.
  EXPECT_EQ(none.Wait(0), SEM_EVENT);
  EXPECT_EQ(none.Wait(sys::kInfinite), SEM_EVENT);
}

TEST(SyncTest, MutexIsRecursiveAndOwned) {
  YMutexC m;
  EXPECT_EQ(m.Release(), SEM_CALL_FAILED);  // not held by anyone
  EXPECT_EQ(m.Wait(0), SEM_SUCCESS);
  // The owner's second wait nests, so two releases are needed before another thread can acquire
  // the mutex, and a third one fails.
  EXPECT_EQ(m.Wait(0), SEM_SUCCESS);
  int otherWait = -1, otherRelease = -1;
  OnOtherThread([&] {
    otherRelease = m.Release();
    otherWait = m.Wait(0);
  });
  EXPECT_EQ(otherRelease, SEM_CALL_FAILED);
  EXPECT_EQ(otherWait, SEM_TIMEOUT);
  EXPECT_EQ(m.Release(), SEM_SUCCESS);
  EXPECT_EQ(m.Release(), SEM_SUCCESS);
  EXPECT_EQ(m.Release(), SEM_CALL_FAILED);
  OnOtherThread([&] {
    otherWait = m.Wait(0);
    otherRelease = m.Release();
  });
  EXPECT_EQ(otherWait, SEM_SUCCESS);
  EXPECT_EQ(otherRelease, SEM_SUCCESS);
}

TEST(SyncTest, MutexLeftHeldByAnEndedThreadIsAcquired) {
  YMutexC m;
  int taken = -1;
  OnOtherThread([&] { taken = m.Wait(0); });  // ends without releasing
  EXPECT_EQ(taken, SEM_SUCCESS);
  EXPECT_EQ(m.Wait(1000), SEM_SUCCESS);  // abandoned, and now ours
  EXPECT_EQ(m.Release(), SEM_SUCCESS);
  // One release was enough: the hold of the ended thread is not added to ours.
  EXPECT_EQ(m.Release(), SEM_CALL_FAILED);
}

TEST(SyncTest, NamedMutexIsSharedAndAFailedWaitIsNoSuccess) {
  std::string name = UniqueName("brivo_test_mutex_");
  YMutexC a(name.c_str());
  YMutexC b(3, name.c_str());
  ASSERT_EQ(a.Wait(0), SEM_SUCCESS);
  int otherWait = -1;
  // Has to run on another thread: the mutex is recursive, so a wait through b on this thread would
  // succeed.
  OnOtherThread([&] { otherWait = b.Wait(0); });
  EXPECT_EQ(otherWait, SEM_TIMEOUT);
  EXPECT_EQ(a.Release(), SEM_SUCCESS);

  // A mutex under an event's name cannot be created: its waits fail and must not report success.
  YEventC e((name + "_e").c_str());
  YMutexC clash((name + "_e").c_str());
  EXPECT_EQ(clash.GetHandle(), nullptr);
  EXPECT_EQ(clash.Wait(0), SEM_CALL_FAILED);
  EXPECT_EQ(clash.Release(), SEM_CALL_FAILED);
}

TEST(SyncTest, ByteOrderHelpers) {
  unsigned char buf[4];
  sys::PutBE32(buf, 0x01020304u);
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(buf[3], 4);
  EXPECT_EQ(sys::GetBE32(buf), 0x01020304u);
  // The bytes are 01 02 03 04, so reading them with the lowest byte first gives 0x04030201.
  EXPECT_EQ(sys::GetLE32(buf), 0x04030201u);
  sys::PutLE16(buf, 0xA1B2);
  EXPECT_EQ(buf[0], 0xB2);
  EXPECT_EQ(sys::GetBE16(buf), 0xB2A1);
  uint32_t net = sys::HostToNet32(0x11223344u);
  // Compares the bytes in memory, so the check holds whatever the host's byte order is.
  EXPECT_EQ(memcmp(&net, "\x11\x22\x33\x44", 4), 0);
  EXPECT_EQ(sys::NetToHost32(net), 0x11223344u);
  EXPECT_EQ(sys::NetToHost16(sys::HostToNet16(0x1234)), 0x1234);
}

TEST(SyncTest, TicksAndSleep) {
  unsigned start = sys::TickCount();
  sys::Sleep(30);
  // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 it gives 32.
  unsigned elapsed = sys::TickCount() - start;
  EXPECT_GE(elapsed, 10u);  // the tick may advance in steps of 15 or 16 ms
  EXPECT_LT(elapsed, 10000u);
  EXPECT_GT(sys::ProcessId(), 0);
}

}  // namespace
