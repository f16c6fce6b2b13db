/*
 * Wraps the platform's socket start-up, clean-up and name look-ups in one object. Each look-up
 * overwrites m_error, even on success, so a caller has to read GetError before the next one.
 * Failure also shows in the result: all ones for an address, null for a host name, 0 for a port or
 * protocol.
 */
#include "ysocketlib.h"

#include "ipaddress.h"
#include "iperror.h"
#include "netsys.h"

YSocketLibC::YSocketLibC() {
  m_hostName[0] = 0;
  m_error = netsys::Startup(&m_maxUdpDatagram);
  // Kept apart from m_error because look-ups overwrite that, and the destructor must call Cleanup
  // only after a successful Startup.
  m_started = m_error == IP_ERR_NONE;
}

YSocketLibC::~YSocketLibC() {
  if (m_started) netsys::Cleanup();
}

uint32_t YSocketLibC::AddressOf(const char* name) {
  m_error = IP_ERR_NONE;
  if (!name) {
    m_error = IP_ERR_INVAL;
    return 0xFFFFFFFFu;
  }
  uint32_t address = 0;
  if (ParseDottedAddress(name, &address)) return address;
  m_error = netsys::LookUpHost(name, &address);
  return m_error == IP_ERR_NONE ? address : 0xFFFFFFFFu;
}

const char* YSocketLibC::HostName(uint32_t address) {
  m_error = netsys::LookUpAddress(address, m_hostName, sizeof m_hostName);
  return m_error == IP_ERR_NONE ? m_hostName : nullptr;
}

const char* YSocketLibC::HostName(const char* dotted) {
  uint32_t address = 0;
  if (!ParseDottedAddress(dotted, &address)) {
    m_error = IP_ERR_INVAL;
    return nullptr;
  }
  return HostName(address);
}

YStringC YSocketLibC::AddressText(uint32_t address) {
  char text[16];
  FormatDottedAddress(address, text);
  return YStringC(text);
}

int YSocketLibC::ProtocolNumber(const char* name) {
  int number = 0;
  m_error = name ? netsys::LookUpProtocol(name, &number) : IP_ERR_INVAL;
  return m_error == IP_ERR_NONE ? number : 0;
}

uint16_t YSocketLibC::PortOfService(const char* service, const char* protocol) {
  uint16_t port = 0;
  m_error = service && protocol ? netsys::LookUpService(service, protocol, &port) : IP_ERR_INVAL;
  return m_error == IP_ERR_NONE ? port : 0;
}

uint16_t YSocketLibC::MaxUdpDatagram() const {
  return m_maxUdpDatagram ? m_maxUdpDatagram : kUdpDefaultMaxDatagram;
}
