/*
 * Copies message data into a counted heap object, passes it to the window procedure as an ordinary
 * message, and frees it on the last release.
 */
#include "shared_message.h"

#include <cstring>
#include <new>

SGP_SharedMessage* SGP_SharedMessage::Make(UINT message, Slot slot, const void* data, size_t size,
                                           LPARAM other, int owners) {
  if (!data || size > kMaxData || owners < 1) return nullptr;
  SGP_SharedMessage* m = new (std::nothrow) SGP_SharedMessage;
  if (!m) return nullptr;
  m->m_message = message;
  m->m_slot = slot;
  m->m_other = other;
  m->m_owners = owners;
  std::memcpy(m->m_data, data, size);
  return m;
}

void SGP_SharedMessage::Release() {
  // fetch_sub returns the count before subtracting: with two owners the first sees 2, the last
  // sees 1 and deletes.
  if (m_owners.fetch_sub(1) == 1) delete this;
}

LRESULT SGP_SharedMessage::Deliver(HWND window, LPARAM shared) {
  SGP_SharedMessage* m = reinterpret_cast<SGP_SharedMessage*>(shared);
  if (!m) return 0;
  const LPARAM data = reinterpret_cast<LPARAM>(m->m_data);
  const LRESULT result =
      m->m_slot == kInWParam
          ? SendMessageA(window, m->m_message, static_cast<WPARAM>(data), m->m_other)
          : SendMessageA(window, m->m_message, static_cast<WPARAM>(m->m_other), data);
  // Released only after the send returns, since the handler reads m_data in place.
  m->Release();
  return result;
}
