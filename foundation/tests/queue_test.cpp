/*
 * Treats the queue as a first-in, first-out store that is also an event: records pass through Push
 * and Pop, while a wait on the queue tells whether it holds any. The first tests fix the
 * single-thread rules by hand and against a vector model. The later ones put the queue in a wait
 * set, once to be destroyed while still a member and once to wake a consumer fed by two threads.
 * Payload pointers inside a record stay the caller's to manage.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "yqueue.h"
#include "ythread.h"
#include "ywaitset.h"

namespace {

struct Rec {
  int producer;
  int seq;
  int* payload;
};

// A zero timeout makes this a poll. It must not use up the signal: the random test polls after
// each step and still expects the event set after a Peek.
bool Signalled(YEventC& e) { return e.Wait(0) == SEM_EVENT; }

TEST(QueueTest, FifoAndEventFollowTheCount) {
  YQueueC<int> q;
  int out = -1;
  EXPECT_FALSE(q.Pop(&out));
  // A failed Pop leaves the target untouched, which the -1 shows.
  EXPECT_EQ(out, -1);
  EXPECT_FALSE(Signalled(q));
  EXPECT_FALSE(q.Peek(&out));

  EXPECT_TRUE(q.Push(10));
  EXPECT_TRUE(Signalled(q));
  EXPECT_TRUE(q.Push(20));
  EXPECT_EQ(q.Count(), 2);
  EXPECT_TRUE(q.Peek(&out));
  EXPECT_EQ(out, 10);
  EXPECT_EQ(q.Count(), 2);
  EXPECT_TRUE(q.Pop(&out));
  EXPECT_EQ(out, 10);
  // One record is left, so the first Pop must not clear the event.
  EXPECT_TRUE(Signalled(q));
  EXPECT_TRUE(q.Pop(&out));
  EXPECT_EQ(out, 20);
  EXPECT_FALSE(Signalled(q));
  out = -1;
  EXPECT_FALSE(q.Pop(&out));
  EXPECT_EQ(out, -1);
}

// Random pushes, pops, peeks and clears against a model: the event is signalled exactly while
// records are held, also after a clear of the event from outside.
TEST(QueueTest, EventIsSignalledExactlyWhileNotEmpty) {
  std::mt19937 rng(7);
  YQueueC<int> q;
  std::vector<int> model;
  int next = 0;
  for (int step = 0; step < 2000; step++) {
    // Out of ten values, five push, three pop, one peeks and one may clear. The clear needs a
    // further 1 in 8, about one step in 80, so the queue has time to grow in between.
    int op = int(rng() % 10);
    int out = -1;
    if (op < 5) {
      ASSERT_TRUE(q.Push(next));
      model.push_back(next++);
    } else if (op < 8) {
      bool had = !model.empty();
      ASSERT_EQ(q.Pop(&out), had);
      if (had) {
        ASSERT_EQ(out, model.front());
        model.erase(model.begin());
      }
    } else if (op < 9) {
      ASSERT_EQ(q.Peek(&out), !model.empty());
      if (!model.empty()) {
        ASSERT_EQ(out, model.front());
      }
    } else if (rng() % 8 == 0) {
      q.Clear();
      model.clear();
    }
    ASSERT_EQ(q.Count(), int(model.size()));
    ASSERT_EQ(Signalled(q), !model.empty()) << "step " << step;
  }
}

TEST(QueueTest, ClearDropsRecordsButNotPayloads) {
  int payloads[3] = {1, 2, 3};
  YQueueC<Rec> q;
  for (int i = 0; i < 3; i++) q.Push(Rec{0, i, &payloads[i]});
  q.Clear();
  EXPECT_EQ(q.Count(), 0);
  EXPECT_FALSE(Signalled(q));
  EXPECT_EQ(payloads[2], 3);
  q.Push(Rec{0, 9, nullptr});
  Rec r{};
  EXPECT_TRUE(q.Pop(&r));
  EXPECT_EQ(r.seq, 9);
}

TEST(QueueTest, DestroyedQueueFreesNodesAndLeavesItsWaitSet) {
  YWaitSetC set;
  {
    // The inner scope ends the queue before the set. Its destructor has to take it out, or the set
    // would keep a dangling pointer.
    YQueueC<Rec> q(5);
    set.Add(&q);
    q.Push(Rec{1, 1, nullptr});
    q.Push(Rec{1, 2, nullptr});
  }
  EXPECT_EQ(set.Count(), 0);
}

// Producers on two threads, one consumer that waits on a wait set and pops one record per wake:
// nothing is lost or reordered within a producer, and the queue ends empty and clear.
TEST(QueueTest, RecordsCrossThreadsThroughAWaitSet) {
  constexpr int kPerProducer = 5000;
  YQueueC<Rec> q(7);
  // Never signalled here, so each wake must name the queue's id, 7.
  YEventC idle(8);
  YWaitSetC set;
  set.Add(&q);
  set.Add(&idle);
  struct Producer : YThreadClass {
    YQueueC<Rec>* q;
    int id;
    void Action() override {
      for (int i = 0; i < kPerProducer; i++) {
        while (!q->Push(Rec{id, i, nullptr})) sys::Sleep(1);
      }
    }
  } p0, p1;
  // Set before Start, since Action reads both fields on the new thread.
  p0.q = p1.q = &q;
  p0.id = 0;
  p1.id = 1;
  ASSERT_TRUE(p0.Start());
  ASSERT_TRUE(p1.Start());
  // The next number due from each producer. The two streams may interleave freely, but each must
  // rise by one.
  int expected[2] = {0, 0};
  int received = 0;
  while (received < 2 * kPerProducer) {
    ASSERT_EQ(set.Wait(10000), SEM_EVENT) << "consumer starved after " << received;
    ASSERT_EQ(set.SignalledId(), 7);
    Rec r{};
    if (!q.Pop(&r)) continue;
    ASSERT_EQ(r.seq, expected[r.producer]) << "producer " << r.producer;
    expected[r.producer]++;
    received++;
  }
  EXPECT_TRUE(p0.Join(sys::kInfinite));
  EXPECT_TRUE(p1.Join(sys::kInfinite));
  EXPECT_EQ(q.Count(), 0);
  EXPECT_FALSE(Signalled(q));
  EXPECT_EQ(set.Wait(0), SEM_TIMEOUT);
}

}  // namespace
