// YSparseArrayC: a paged sparse array indexed from 0. Pages of 128 slots are only ever added; each
// used slot points to a cell of its own. A cell holds one T (an element pointer for a structure's
// members, a YStringC for the command-line parser's words), so the cell is as wide as T on every
// target. A new cell holds T() (null pointer, empty text).
#pragma once

#include <new>

template <typename T>
class YSparseArrayC {
public:
  enum { kPageSlots = 128 };

  YSparseArrayC() : m_pageCount(0), m_pages(nullptr), m_highest(-1), m_used(0) {}
  YSparseArrayC(const YSparseArrayC& other) : YSparseArrayC() { CopyCells(other); }
  YSparseArrayC(YSparseArrayC&& other) noexcept
      : m_pageCount(other.m_pageCount), m_pages(other.m_pages), m_highest(other.m_highest),
        m_used(other.m_used) {
    other.m_pageCount = 0;
    other.m_pages = nullptr;
    other.m_highest = -1;
    other.m_used = 0;
  }
  ~YSparseArrayC() { FreeAll(); }

  // Removes every used cell, then copies every used cell of the other array to the same index.
  YSparseArrayC& operator=(const YSparseArrayC& other) {
    if (this != &other) {
      RemoveAll();
      CopyCells(other);
    }
    return *this;
  }
  YSparseArrayC& operator=(YSparseArrayC&& other) noexcept {
    if (this != &other) {
      FreeAll();
      m_pageCount = other.m_pageCount;
      m_pages = other.m_pages;
      m_highest = other.m_highest;
      m_used = other.m_used;
      other.m_pageCount = 0;
      other.m_pages = nullptr;
      other.m_highest = -1;
      other.m_used = 0;
    }
    return *this;
  }

  // The cell of i, made when missing; null for a negative index or when memory runs out.
  T* At(int i) {
    if (i < 0) return nullptr;
    const int page = i / kPageSlots;
    if (page >= m_pageCount && !Grow(page + 1 - m_pageCount)) return nullptr;
    T*& slot = m_pages[page][i % kPageSlots];
    if (!slot) {
      slot = new (std::nothrow) T();
      if (!slot) return nullptr;
      ++m_used;
    }
    if (i > m_highest) m_highest = i;
    return slot;
  }

  bool IsFree(int i) const { return SlotOf(i) == nullptr; }

  // The cell of i, or the shared empty cell; makes nothing. The shared cell is const: no caller
  // can write through it.
  const T* Get(int i) const {
    const T* cell = SlotOf(i);
    return cell ? cell : &EmptyCell();
  }

  // The smallest used index above i, or -1.
  int Next(int i) const {
    if (i < -1) return -1;
    for (int j = i + 1; j <= m_highest; ++j)
      if (SlotOf(j)) return j;
    return -1;
  }

  bool Remove(int i) {
    if (i < 0 || i / kPageSlots >= m_pageCount) return false;
    T*& slot = m_pages[i / kPageSlots][i % kPageSlots];
    if (!slot) return false;
    delete slot;
    slot = nullptr;
    --m_used;
    while (m_highest >= 0 && !SlotOf(m_highest)) --m_highest;
    return true;
  }

  // Appends n zeroed pages to the page table; false when memory runs out (nothing changes).
  bool Grow(int n) {
    if (n <= 0) return true;
    if (n > kMaxPages - m_pageCount) return false;
    T*** table = new (std::nothrow) T**[m_pageCount + n];
    if (!table) return false;
    int made = 0;
    for (; made < n; ++made) {
      table[m_pageCount + made] = new (std::nothrow) T*[kPageSlots]();
      if (!table[m_pageCount + made]) break;
    }
    if (made < n) {
      for (int k = 0; k < made; ++k) delete[] table[m_pageCount + k];
      delete[] table;
      return false;
    }
    for (int k = 0; k < m_pageCount; ++k) table[k] = m_pages[k];
    delete[] m_pages;
    m_pages = table;
    m_pageCount += n;
    return true;
  }

  // The cell in one slot of an existing page, made when missing and create is set; a cell made
  // here is not counted as used.
  T* PageCell(int page, int slot, bool create) {
    if (page < 0 || page >= m_pageCount || slot < 0 || slot >= kPageSlots) return nullptr;
    T*& cell = m_pages[page][slot];
    if (!cell && create) cell = new (std::nothrow) T();
    return cell;
  }

  int PageCount() const { return m_pageCount; }
  int Highest() const { return m_highest; }
  int UsedCount() const { return m_used; }

private:
  // Enough pages for every non-negative int index.
  enum { kMaxPages = 0x7FFFFFFF / kPageSlots + 1 };

  static const T& EmptyCell() {
    static const T empty{};
    return empty;
  }

  T* SlotOf(int i) const {
    if (i < 0 || i / kPageSlots >= m_pageCount) return nullptr;
    return m_pages[i / kPageSlots][i % kPageSlots];
  }

  void RemoveAll() {
    for (int page = 0; page < m_pageCount; ++page)
      for (int slot = 0; slot < kPageSlots; ++slot) {
        delete m_pages[page][slot];
        m_pages[page][slot] = nullptr;
      }
    m_highest = -1;
    m_used = 0;
  }

  void FreeAll() {
    RemoveAll();
    for (int page = 0; page < m_pageCount; ++page) delete[] m_pages[page];
    delete[] m_pages;
    m_pages = nullptr;
    m_pageCount = 0;
  }

  void CopyCells(const YSparseArrayC& other) {
    for (int i = other.Next(-1); i >= 0; i = other.Next(i)) {
      T* cell = At(i);
      if (cell) *cell = *other.SlotOf(i);
    }
  }

  int m_pageCount;
  T*** m_pages;
  int m_highest;
  int m_used;
};
