/*
 * Keeps the queued bytes packed at the front of one heap block: Write appends at the used mark,
 * Read and Consume take from the front and move the remainder down. Bytes, count and events change
 * under the same lock, so the events follow the count. For a fixed buffer the writable event works
 * the other way round, cleared when full and posted when there is room.
 */
#include "ybuffer.h"

#include <cstring>
#include <new>

#include "ylog.h"

// m_capacity is computed from m_data, so m_data must stay declared before it. If the block cannot
// be had the capacity is 0, and a growable buffer tries again at its first write.
YBufferC::YBufferC(int id, unsigned capacity, int growable, unsigned growth,
                   Signalling signalling)
    : YEventC(id),
      m_data(new (std::nothrow) uint8_t[capacity]),
      m_capacity(m_data ? capacity : 0),
      m_used(0),
      m_growable(growable == 1 ? 1 : 0),
      m_writable(nullptr),
      m_growth(growth),
      m_quiet(signalling == kQuiet ? 1 : 0) {}

YBufferC::YBufferC(unsigned capacity, int growable, unsigned growth, Signalling signalling)
    : YEventC(),
      m_data(new (std::nothrow) uint8_t[capacity]),
      m_capacity(m_data ? capacity : 0),
      m_used(0),
      m_growable(growable == 1 ? 1 : 0),
      m_writable(nullptr),
      m_growth(growth),
      m_quiet(signalling == kQuiet ? 1 : 0) {}

YBufferC::~YBufferC() { delete[] m_data; }

void YBufferC::Signal() {
  if (!m_quiet) Post();
}

void YBufferC::Unsignal() {
  if (!m_quiet) Clear();
}

unsigned YBufferC::Write(const void* bytes, unsigned n, int partialOk) {
  if (n == 0 || !bytes) return 0;
  YEnterC hold(m_lock);
  unsigned written = 0;
  const unsigned room = m_capacity - m_used;
  if (n <= room) {
    written = n;
  } else if (m_growable) {
    // used + n + growth must not wrap into a block too small for the bytes: a size past the
    // unsigned range is an allocation that cannot be had.
    const unsigned headroom = ~0u - m_used;
    if (n <= headroom && m_growth <= headroom - n) {
      // With 6 of 8 bytes used, 5 to write and a growth of 10, room is 2 and the new block has 21
      // bytes.
      const unsigned size = m_used + n + m_growth;
      uint8_t* block = new (std::nothrow) uint8_t[size];
      if (block) {
        if (m_used > 0) memcpy(block, m_data, m_used);
        delete[] m_data;
        m_data = block;
        m_capacity = size;
        written = n;
      }
    }
  } else if (partialOk == 1) {
    written = room;
  }
  if (written > 0) {
    memcpy(m_data + m_used, bytes, written);
    m_used += written;
  }
  if (IsFixedWithWritable() && m_used == m_capacity) {
    m_writable->Clear();
    LogPrintf(4, 0u, "YBufferC::  evWritable->Clear();\n");
  }
  // Posted inside the lock: a Read that empties the buffer in between must find it signalled,
  // so that its Clear is the last word.
  if (written > 0) Signal();
  return written;
}

unsigned YBufferC::Read(void* dst, unsigned n) {
  if (!dst) return 0;
  YEnterC hold(m_lock);
  const unsigned k = n < m_used ? n : m_used;
  if (k > 0) {
    memcpy(dst, m_data, k);
    // The two ranges can overlap, hence memmove.
    memmove(m_data, m_data + k, m_used - k);
    m_used -= k;
  }
  if (IsFixedWithWritable() && m_used < m_capacity) {
    LogPrintf(5, 0u, "YBufferC::  evWritable->Post();\n");
    m_writable->Post();
  }
  if (m_used == 0) Unsignal();
  return k;
}

unsigned YBufferC::Consume(unsigned n) {
  YEnterC hold(m_lock);
  if (n > m_used) n = m_used;
  if (n > 0) memmove(m_data, m_data + n, m_used - n);
  m_used -= n;
  if (m_used == 0) Unsignal();
  if (n > 0 && m_writable) m_writable->Post();
  return m_used;
}

void YBufferC::Reset() {
  YEnterC hold(m_lock);
  m_used = 0;
  Unsignal();
  if (IsFixedWithWritable()) m_writable->Post();
}

void YBufferC::SetWritableEvent(YEventC* event) {
  YEnterC hold(m_lock);
  m_writable = event;
  // Brings the new event in line with the present fill, so a writer waiting on it does not depend
  // on a later Read.
  if (IsFixedWithWritable()) {
    if (m_used < m_capacity)
      m_writable->Post();
    else
      m_writable->Clear();
  }
}
