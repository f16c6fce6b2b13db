// YSocketLibC: starts and stops the platform's socket service and answers name look-ups. Every
// socket made through it binds to its bind address (any address unless the caller sets one).
#pragma once

#include <cstdint>

#include "ystring.h"
#include "ytree.h"

class YSocketLibC : public YTreeC {
public:
  YSocketLibC();
  ~YSocketLibC() override;

  // Dotted text, else the first address of a host look-up; host order. 0xFFFFFFFF with the
  // error set when the name does not resolve.
  uint32_t AddressOf(const char* name);
  // Reverse look-up into the library's host-name buffer (valid until the next call); null with
  // the error set on failure, IP_ERR_NAMETOOLONG when the name does not fit the buffer.
  const char* HostName(uint32_t address);
  const char* HostName(const char* dotted);
  YStringC AddressText(uint32_t address);
  // 0 with the error set when there is no such protocol or service.
  int ProtocolNumber(const char* name);
  uint16_t PortOfService(const char* service, const char* protocol);

  uint32_t& BindAddress() { return m_bindAddress; }
  // The largest UDP datagram the service reported at start-up; the IPv4 figure 65,507 when it
  // reported none.
  uint16_t MaxUdpDatagram() const;
  int GetError() const { return m_error; }

private:
  uint16_t m_maxUdpDatagram = 0;
  bool m_started = false;
  char m_hostName[128];
  int m_error = 0;
  uint32_t m_bindAddress = 0;
};
