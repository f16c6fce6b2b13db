// YQueueC: a FIFO of fixed-size records that is itself an event, signalled exactly while it holds
// records. A consumer puts the queue into its wait set, pops one record per wake-up and waits
// again; it never misses a record and never sleeps on a non-empty queue. Records are copied in
// and out by value; the queue never frees what they point to.
#pragma once

#include <atomic>
#include <new>

#include "ycriticalsection.h"
#include "ysync.h"

template <typename R>
class YQueueC : public YEventC {
public:
  YQueueC() = default;
  explicit YQueueC(int id) : YEventC(id) {}
  ~YQueueC() override {
    LeaveWaitSets();
    Node* n = m_oldest;
    while (n) {
      Node* next = n->newer;
      delete n;
      n = next;
    }
  }

  // Posts the event in every case, also when the node could not be allocated (false then).
  virtual bool Push(const R& record) {
    YEnterC g(m_lock);
    Node* node = new (std::nothrow) Node{record, nullptr};
    if (node) {
      if (m_newest) {
        m_newest->newer = node;
      } else {
        m_oldest = node;
      }
      m_newest = node;
      m_count.fetch_add(1);
    }
    Post();
    return node != nullptr;
  }

  // The oldest record; false (out untouched) when empty. The event is cleared when the queue is
  // left empty.
  virtual bool Pop(R* out) {
    YEnterC g(m_lock);
    Node* node = m_oldest;
    if (!node) {
      YEventC::Clear();
      return false;
    }
    *out = node->record;
    m_oldest = node->newer;
    if (!m_oldest) m_newest = nullptr;
    delete node;
    if (m_count.fetch_sub(1) == 1) YEventC::Clear();
    return true;
  }

  // Drops every record (their payloads are untouched) and clears the event.
  virtual void Clear() {
    YEnterC g(m_lock);
    R scratch;
    while (m_count.load() > 0) {
      if (!Pop(&scratch)) break;
    }
    YEventC::Clear();
  }

  // A copy of the oldest record, left in the queue; false (out untouched) when empty.
  virtual bool Peek(R* out) {
    YEnterC g(m_lock);
    if (!m_oldest) return false;
    *out = m_oldest->record;
    return true;
  }

  // A snapshot, read without the lock.
  int Count() const { return m_count.load(); }

private:
  struct Node {
    R record;
    Node* newer;
  };

  // Oldest to newest, so that Pop takes the head and Push appends at the tail, both in constant
  // time however far the consumer has fallen behind.
  Node* m_oldest = nullptr;
  Node* m_newest = nullptr;
  YCriticalSectionC m_lock;
  std::atomic<int> m_count{0};
};
