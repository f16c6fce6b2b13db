// YListC: the small singly linked list of the command-line parser and the keyword scanner. Items
// are pushed in front, visited from the newest to the oldest; access by index counts from the
// newest and goes on from the last node visited, so a walk by rising index costs one step each.
#pragma once

#include <new>

template <typename T>
class YListC {
public:
  struct Node {
    T item;
    Node* link;  // the next older node
  };

  YListC()
      : m_count(0), m_iteration(nullptr), m_cursorIndex(0), m_cursor(nullptr), m_oldest(nullptr),
        m_newest(nullptr) {}
  ~YListC() { Clear(); }
  YListC(const YListC&) = delete;
  YListC& operator=(const YListC&) = delete;

  // Answers 1, or 0 when the node cannot be allocated (the item is then dropped).
  int PushFront(const T& item) {
    Node* node = new (std::nothrow) Node{item, m_newest};
    if (!node) return 0;
    if (!m_oldest) m_oldest = node;
    m_newest = node;
    ++m_count;
    m_cursor = nullptr;  // every index moved by one
    return 1;
  }

  // The item at index i counted from the newest, or null past the end.
  T* At(int i) {
    if (i < 0 || i >= m_count) return nullptr;
    if (!m_cursor || i < m_cursorIndex) {
      m_cursor = m_newest;
      m_cursorIndex = 0;
    }
    while (m_cursorIndex < i) {
      m_cursor = m_cursor->link;
      ++m_cursorIndex;
    }
    return &m_cursor->item;
  }

  void Clear() {
    for (Node* node = m_newest; node;) {
      Node* older = node->link;
      delete node;
      node = older;
    }
    m_count = 0;
    m_iteration = m_cursor = m_oldest = m_newest = nullptr;
    m_cursorIndex = 0;
  }

  int Count() const { return m_count; }
  Node* Newest() const { return m_newest; }
  Node* Oldest() const { return m_oldest; }

  // For owners that walk the list step by step themselves.
  Node* Iteration() const { return m_iteration; }
  void SetIteration(Node* node) { m_iteration = node; }

private:
  int m_count;
  Node* m_iteration;
  int m_cursorIndex;
  Node* m_cursor;
  Node* m_oldest;
  Node* m_newest;
};
