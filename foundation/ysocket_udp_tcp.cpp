// The two concrete sockets over YSocketC.
#include "ipaddress.h"
#include "iperror.h"
#include "ysocket.h"
#include "ysocketlib.h"

#include <new>

namespace {

// A service name that does not resolve must not fall back to port 0, which would bind an
// arbitrary port or connect nowhere while looking like success.
uint16_t ServicePort(YSocketLibC* library, const char* service, const char* protocol, int* error) {
  const uint16_t port = library->PortOfService(service, protocol);
  // A look-up can succeed and still yield port 0, which leaves the library's error at zero.
  // IP_ERR_NO_DATA then stands in, so the caller is not handed a success code along with port 0.
  if (port == 0) *error = library->GetError() ? library->GetError() : IP_ERR_NO_DATA;
  return port;
}

}  // namespace

// ---- UDP ----------------------------------------------------------------------------------

YUdpSocketC::YUdpSocketC(int id, YSocketLibC* library, uint16_t port)
    : YUdpSocketC(id, library, port, library ? library->BindAddress() : kIpAny) {}

YUdpSocketC::YUdpSocketC(int id, YSocketLibC* library, uint16_t port, uint32_t address)
    : YSocketC(id), m_library(library) {
  // A constructor has no result, so a failed Create shows only in GetError, which the creator has
  // to ask before using the socket.
  Create(netsys::kDatagram, port, address);
}

YUdpSocketC::YUdpSocketC(int id, YSocketLibC* library, const char* service) : YSocketC(id), m_library(library) {
  int error = IP_ERR_NONE;
  const uint16_t port = ServicePort(library, service, "udp", &error);
  if (port)
    Create(netsys::kDatagram, port, library->BindAddress());
  else
    SetError(error);
}

YUdpSocketC::~YUdpSocketC() { Dispose(1); }

uint16_t YUdpSocketC::MaxDatagramSize() const {
  return m_library ? m_library->MaxUdpDatagram() : kUdpDefaultMaxDatagram;
}

// ---- TCP ----------------------------------------------------------------------------------

YTcpSocketC::YTcpSocketC(int id, YSocketLibC* library, uint16_t remotePort, uint32_t remoteAddress,
                         uint16_t localPort)
    : YSocketC(id), m_library(library) {
  // Connect is tried only on a created socket, so an error from Create is not overwritten by a
  // later one.
  if (Create(netsys::kStream, localPort, library->BindAddress())) Connect(remoteAddress, remotePort);
}

YTcpSocketC::YTcpSocketC(int id, YSocketLibC* library, const char* service, const char* host, uint16_t localPort)
    : YSocketC(id), m_library(library) {
  if (!Create(netsys::kStream, localPort, library->BindAddress())) return;
  int error = IP_ERR_NONE;
  const uint32_t address = library->AddressOf(host);
  // The error decides, not the address: 0xFFFFFFFF is also the value of 255.255.255.255. This test
  // has to come before ServicePort, whose look-up overwrites the library's error.
  if (library->GetError()) {
    SetError(library->GetError());
    return;
  }
  const uint16_t port = ServicePort(library, service, "tcp", &error);
  if (port)
    Connect(address, port);
  else
    SetError(error);
}

YTcpSocketC::YTcpSocketC(int id, YSocketLibC* library, uint16_t port) : YSocketC(id), m_library(library) {
  if (Create(netsys::kStream, port, library->BindAddress())) Listen();
}

YTcpSocketC::YTcpSocketC(int id, YSocketLibC* library, const char* service) : YSocketC(id), m_library(library) {
  int error = IP_ERR_NONE;
  // The service is resolved before Create because its port is the one to bind; the connecting
  // constructor binds localPort and can look up later.
  const uint16_t port = ServicePort(library, service, "tcp", &error);
  if (!port)
    SetError(error);
  else if (Create(netsys::kStream, port, library->BindAddress()))
    Listen();
}

YTcpSocketC::YTcpSocketC(int id, YSocketLibC* library, netsys::Socket* handle)
    : YSocketC(id, handle), m_library(library) {}

YTcpSocketC::~YTcpSocketC() { Dispose(m_graceful); }

YTcpSocketC* YTcpSocketC::Accept(int id, uint32_t* address, uint16_t* port) {
  netsys::Socket handle = netsys::kInvalid;
  YTcpSocketC* made = nullptr;
  if (YSocketC::Accept(address, port, &handle)) {
    made = new (std::nothrow) YTcpSocketC(id, m_library, &handle);
    if (!made) {
      // No object took the handle over, so it has to be closed here or it would leak.
      netsys::Close(handle);
      SetError(IP_ERR_NO_MEMORY);
    } else if (made->GetError() != IP_ERR_NONE) {
      SetError(made->GetError());
      // The object owns the accepted handle, so deleting it is enough; its error has to be copied
      // out first.
      delete made;
      made = nullptr;
    }
  }
  SetEventMask(0);
  return made;
}

int YTcpSocketC::AcceptInto(uint32_t* address, uint16_t* port) {
  netsys::Socket handle = netsys::kInvalid;
  // When nothing is accepted, the listening handle stays in place. The qualified name is needed
  // because this class's own Accept overloads hide the base one.
  if (!YSocketC::Accept(address, port, &handle)) return 0;
  ReplaceHandle(handle);
  return 1;
}
