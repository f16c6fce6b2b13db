// YBufferC: a thread-safe first-in first-out byte buffer that is itself an event, signalled
// exactly while it holds data. The held bytes sit at the front of the block, oldest first. A
// growable buffer enlarges itself when a write does not fit; a fixed one can drive an external
// writable event for flow control (signalled while there is room).
#pragma once

#include <cstdint>

#include "ycriticalsection.h"
#include "ysync.h"

class YBufferC : public YEventC {
public:
  // A quiet buffer never signals: for a buffer that no one waits on, whose event calls would be
  // its dearest part (each is a call into the system, and under Wine a round trip to its server).
  enum class Signalling { kSignalled, kQuiet };
  static constexpr Signalling kSignalled = Signalling::kSignalled;
  static constexpr Signalling kQuiet = Signalling::kQuiet;

  YBufferC(int id, unsigned capacity, int growable, unsigned growth,
           Signalling signalling = kSignalled);
  // The object's address is the id.
  YBufferC(unsigned capacity, int growable, unsigned growth, Signalling signalling = kSignalled);
  ~YBufferC() override;

  // Appends n bytes and answers how many were written: all of them, or (fixed buffer) with
  // partialOk == 1 as many as fit, else none. A growable buffer that cannot grow writes nothing.
  unsigned Write(const void* bytes, unsigned n, int partialOk);
  // Moves up to n bytes from the front into dst; answers how many.
  unsigned Read(void* dst, unsigned n);
  // Removes up to n bytes from the front; answers the bytes left.
  unsigned Consume(unsigned n);
  // Discards everything; the block keeps its size.
  void Reset();
  // Null removes it. Not owned.
  void SetWritableEvent(YEventC* event);

  // Direct access for a decoder that is the buffer's only user at the time: no lock is taken.
  const uint8_t* Data() const { return m_data; }
  unsigned Used() const { return m_used; }
  unsigned Capacity() const { return m_capacity; }
  bool IsGrowable() const { return m_growable != 0; }

private:
  bool IsFixedWithWritable() const { return !m_growable && m_writable; }
  void Signal();
  void Unsignal();

  uint8_t* m_data;
  unsigned m_capacity;
  unsigned m_used;
  uint8_t m_growable;
  YCriticalSectionC m_lock;
  YEventC* m_writable;
  unsigned m_growth;
  uint8_t m_quiet;
};
