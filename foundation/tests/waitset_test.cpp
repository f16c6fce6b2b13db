/*
 * Tests a set of events that one thread waits on together. Wait tells whether a member is
 * signalled, and SignalledId then names the one that the last wait picked, or 0 for none. Sets and
 * members are linked both ways, so destroying either must undo the link in the other. The last
 * cases change the membership from other threads while the owner waits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ysync.h"
#include "ythread.h"
#include "ywaitset.h"

namespace {

TEST(WaitSetTest, EmptySetHasNothingToWaitOn) {
  YWaitSetC set;
  EXPECT_EQ(set.SignalledId(), 0);
  // An empty set fails at once with its own code instead of reporting a timeout.
  EXPECT_EQ(set.Wait(0), SEM_NO_MEMORY);
  EXPECT_EQ(set.SignalledId(), 0);
  EXPECT_EQ(set.FillInOrder(), SEM_NOT_FOUND);
}

TEST(WaitSetTest, ReportsTheSignalledMember) {
  YWaitSetC set;
  YEventC a(1), b(2);
  ASSERT_EQ(set.Add(&a), SEM_SUCCESS);
  ASSERT_EQ(set.Add(&b), SEM_SUCCESS);
  EXPECT_EQ(set.Wait(0), SEM_TIMEOUT);
  EXPECT_EQ(set.SignalledId(), 0);
  b.Post();
  EXPECT_EQ(set.Wait(0), SEM_EVENT);
  EXPECT_EQ(set.SignalledId(), 2);
  EXPECT_EQ(b.Wait(0), SEM_EVENT);  // waiting changed nothing
  // A member that leaves before SignalledId is reported as none.
  EXPECT_EQ(set.Wait(0), SEM_EVENT);
  EXPECT_EQ(set.Remove(&b), SEM_SUCCESS);
  EXPECT_EQ(set.SignalledId(), 0);
}

// Members that stay signalled share the wakes: the preference moves one step per wait, cycling
// through all members in descending id order.
TEST(WaitSetTest, SignalledMembersTakeTurns) {
  YWaitSetC set;
  YEventC a(1), b(2), c(3);
  for (YEventC* e : {&a, &b, &c}) {
    set.Add(e);
    e->Post();
  }
  std::vector<YSyncId> seen;
  for (int i = 0; i < 6; i++) {
    ASSERT_EQ(set.Wait(0), SEM_EVENT);
    seen.push_back(set.SignalledId());
  }
  // All three stay signalled, so only the turn decides: after 1 the order wraps to the highest id,
  // 3, then goes down to 2 and 1 again.
  EXPECT_EQ(seen, (std::vector<YSyncId>{1, 3, 2, 1, 3, 2}));

  YWaitSetC two;
  two.Add(&a);
  two.Add(&b);
  YSyncId last = 0;
  for (int i = 0; i < 5; i++) {
    ASSERT_EQ(two.Wait(0), SEM_EVENT);
    // With two signalled members the turns must alternate. The starting value 0 is no member's id,
    // so the first comparison holds as well.
    EXPECT_NE(two.SignalledId(), last);
    last = two.SignalledId();
  }
}

TEST(WaitSetTest, AddTwiceAndRemoveMissing) {
  YWaitSetC set;
  YEventC a(1);
  EXPECT_EQ(set.Add(&a), SEM_SUCCESS);
  // Adding a member again succeeds without a second entry, so one removal is enough to empty the
  // set.
  EXPECT_EQ(set.Add(&a), SEM_SUCCESS);
  EXPECT_EQ(set.Count(), 1);
  EXPECT_EQ(set.RemoveId(9), SEM_NOT_FOUND);
  EXPECT_EQ(set.RemoveId(1), SEM_SUCCESS);
  EXPECT_EQ(set.RemoveId(1), SEM_NOT_FOUND);
  EXPECT_EQ(set.Count(), 0);
}

TEST(WaitSetTest, DestroyedMemberLeavesEverySet) {
  YWaitSetC s1, s2;
  YEventC keep(1);
  keep.Post();
  {
    YEventC gone(2);
    gone.Post();
    // The two sets get the members in opposite order, so the destroyed one is last in one set and
    // first in the other.
    s1.Add(&keep);
    s1.Add(&gone);
    s2.Add(&gone);
    s2.Add(&keep);
  }
  EXPECT_EQ(s1.Count(), 1);
  EXPECT_EQ(s2.Count(), 1);
  for (YWaitSetC* s : {&s1, &s2}) {
    // Signalled members take turns, so a leftover entry of the destroyed event would show up
    // within these waits.
    for (int i = 0; i < 3; i++) {
      ASSERT_EQ(s->Wait(0), SEM_EVENT);
      EXPECT_EQ(s->SignalledId(), 1);
    }
  }
}

TEST(WaitSetTest, DestroyedSetLeavesItsMembersUsable) {
  // Kept on the heap so that it can be destroyed at a chosen moment, after one of its sets is
  // already gone.
  auto a = std::make_unique<YEventC>(1);
  YWaitSetC other;
  {
    YWaitSetC set;
    set.Add(a.get());
    other.Add(a.get());
  }
  EXPECT_EQ(a->Post(), SEM_SUCCESS);
  EXPECT_EQ(other.Wait(0), SEM_EVENT);
  a.reset();  // must not touch the destroyed set
  EXPECT_EQ(other.Count(), 0);
}

TEST(WaitSetTest, PlatformLimitsFailTheWait) {
  std::vector<std::unique_ptr<YEventC>> events;
  YWaitSetC set;
  for (int i = 1; i <= 64; i++) {
    events.push_back(std::make_unique<YEventC>(i));
    set.Add(events.back().get());
  }
  // Index 63 holds id 64, so the last place in a full set is the one that must be reported.
  events[63]->Post();
  ASSERT_EQ(set.Wait(0), SEM_EVENT);
  EXPECT_EQ(set.SignalledId(), 64);
  events.push_back(std::make_unique<YEventC>(65));
  set.Add(events.back().get());
  // The 65th member makes the whole wait fail, although member 64 is still signalled, and the id
  // from the earlier wait is dropped.
  EXPECT_EQ(set.Wait(0), SEM_CALL_FAILED);
  EXPECT_EQ(set.SignalledId(), 0);

  // A member without a handle fails the wait too.
  YWaitSetC small;
  YEventC real(1);
  // The base class object has no handle to wait on. It fails the wait even beside a signalled
  // member, and removing it makes the set usable again.
  YSyncObjectC bare(2);
  real.Post();
  small.Add(&real);
  small.Add(&bare);
  EXPECT_EQ(small.Wait(0), SEM_CALL_FAILED);
  small.Remove(&bare);
  EXPECT_EQ(small.Wait(0), SEM_EVENT);
}

// Another thread adds a member while the owner blocks, then posts the wake member: the owner's
// next wait takes the new member in.
TEST(WaitSetTest, MemberAddedDuringAWaitCountsFromTheNextWait) {
  YWaitSetC set;
  YEventC wake(1), added(2), blocked(3);
  set.Add(&wake);
  set.Add(&blocked);
  struct Adder : YThreadClass {
    YWaitSetC* set;
    YEventC* wake;
    YEventC* added;
    void Action() override {
      // Gives the owner time to block in Wait, so that the new member arrives during the wait.
      sys::Sleep(20);
      added->Post();
      set->Add(added);
      wake->Post();
    }
  } adder;
  adder.set = &set;
  adder.wake = &wake;
  adder.added = &added;
  ASSERT_TRUE(adder.Start());
  ASSERT_EQ(set.Wait(sys::kInfinite), SEM_EVENT);
  EXPECT_EQ(set.SignalledId(), 1);
  // The event stays signalled until cleared, and would otherwise compete with the new member for
  // the next wait.
  wake.Clear();
  // The time limit turns a member that was not taken in into a failure instead of a hang.
  ASSERT_EQ(set.Wait(5000), SEM_EVENT);
  EXPECT_EQ(set.SignalledId(), 2);
  EXPECT_TRUE(adder.Join(sys::kInfinite));
}

// Membership changes from other threads race the owner's fills; under ThreadSanitizer this shows
// whether the set's lock covers them.
TEST(WaitSetTest, ConcurrentChangesAndWaits) {
  YWaitSetC set;
  // Is never posted: it keeps the set from being empty, so Wait cannot answer SEM_NO_MEMORY. Its
  // id lies outside the churners' ranges, 1 to 7 and 100 to 106.
  YEventC stop(1000);
  set.Add(&stop);
  struct Churner : YThreadClass {
    YWaitSetC* set;
    std::vector<std::unique_ptr<YEventC>> events;
    Churner(YWaitSetC* set, int base) : set(set) {
      // Two churners with seven events each, plus stop, make at most 15 members, well within the
      // 64 that a wait accepts.
      for (int i = 0; i < 7; i++) {
        events.push_back(std::make_unique<YEventC>(base + i));
        events.back()->Post();
      }
    }
    void Action() override {
      for (int i = 0; i < 300; i++) {
        YEventC* e = events[i % 7].get();
        set->Add(e);
        // Since 7 is odd, an event's successive turns alternate: event 0 is added and stays at i =
        // 0, then is added and removed at i = 7.
        if (i % 2) set->Remove(e);
      }
    }
  } a(&set, 1), b(&set, 100);
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  for (int i = 0; i < 300; i++) {
    // Which of the two comes back depends on whether a posted event is a member at that moment.
    int r = set.Wait(0);
    EXPECT_TRUE(r == SEM_EVENT || r == SEM_TIMEOUT) << r;
    set.SignalledId();
  }
  EXPECT_TRUE(a.Join(sys::kInfinite));
  EXPECT_TRUE(b.Join(sys::kInfinite));
  for (auto* c : {&a, &b}) {
    // Some events are no longer members here, so the result of Remove is ignored; afterwards only
    // stop may be left.
    for (auto& e : c->events) set.Remove(e.get());
  }
  EXPECT_EQ(set.Count(), 1);
}

}  // namespace
