/*
 * Forwards to the sys lock and, when named, logs before waiting for it and after releasing it, so
 * an E line shows a request, not ownership.
 */
#include "ycriticalsection.h"

#include <cstring>

#include "ylog.h"

YCriticalSectionC::YCriticalSectionC(const char* name) {
  m_name[0] = 0;
  if (name && strlen(name) < sizeof m_name) strcpy(m_name, name);
  sys::LockInit(&m_lock);
}

YCriticalSectionC::~YCriticalSectionC() { sys::LockDelete(&m_lock); }

void YCriticalSectionC::Enter() {
  if (m_name[0]) LogPrintf(3, 0u, "%s:E\n", m_name);
  sys::LockEnter(&m_lock);
}

void YCriticalSectionC::Leave() {
  sys::LockLeave(&m_lock);
  if (m_name[0]) LogPrintf(3, 0u, "%s:L\n", m_name);
}
