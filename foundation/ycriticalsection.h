// YCriticalSectionC: the in-process recursive lock of queues, byte FIFOs and the movie file
// container. A name makes every enter and leave visible in the debug log (level 3).
#pragma once

#include "sync.h"

class YCriticalSectionC {
public:
  // A name of 32 characters or more is dropped whole.
  explicit YCriticalSectionC(const char* name = nullptr);
  ~YCriticalSectionC();
  YCriticalSectionC(const YCriticalSectionC&) = delete;
  YCriticalSectionC& operator=(const YCriticalSectionC&) = delete;

  void Enter();
  void Leave();
  const char* Name() const { return m_name; }

private:
  sys::LockStorage m_lock;
  char m_name[32];
};

// Holds a critical section for one scope.
class YEnterC {
public:
  explicit YEnterC(YCriticalSectionC& section) : m_section(section) { m_section.Enter(); }
  ~YEnterC() { m_section.Leave(); }
  YEnterC(const YEnterC&) = delete;
  YEnterC& operator=(const YEnterC&) = delete;

private:
  YCriticalSectionC& m_section;
};
