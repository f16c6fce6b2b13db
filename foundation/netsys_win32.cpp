// WinSock 1.1 behind the socket seam (the product build).
#include "iperror.h"
#include "netsys.h"

#include <winsock.h>

#include <cstring>

namespace {

// Turns the seam's host-order IPv4 requests into WinSock calls and their results back again.
// Startup has to succeed before the other calls can work. A failure is kept in WinSock's
// per-thread last error, put there by WinSock or by Invalid and FailCount when a request is
// refused here, and LastError() maps it through the ErrorPair table. The lookups use that same
// error slot but return the mapped code themselves. Sockets and addresses are converted on entry
// and exit by Sock, MakeAddress and SplitAddress.
struct ErrorPair {
  int platform;
  int code;
};

// Resolver and start-up codes stand in the same table as the socket errors, because WinSock
// numbers them all in one range. One search therefore serves LastError(), Startup and the lookups.
const ErrorPair kErrors[] = {
    {WSAEINTR, IP_ERR_INTR},
    {WSAEBADF, IP_ERR_BADF},
    {WSAEACCES, IP_ERR_ACCES},
    {WSAEFAULT, IP_ERR_FAULT},
    {WSAEINVAL, IP_ERR_INVAL},
    {WSAEMFILE, IP_ERR_MFILE},
    {WSAEWOULDBLOCK, IP_ERR_WOULDBLOCK},
    {WSAEINPROGRESS, IP_ERR_INPROGRESS},
    {WSAEALREADY, IP_ERR_ALREADY},
    {WSAENOTSOCK, IP_ERR_NOTSOCK},
    {WSAEDESTADDRREQ, IP_ERR_DESTADDRREQ},
    {WSAEMSGSIZE, IP_ERR_MSGSIZE},
    {WSAEPROTOTYPE, IP_ERR_PROTOTYPE},
    {WSAENOPROTOOPT, IP_ERR_NOPROTOOPT},
    {WSAEPROTONOSUPPORT, IP_ERR_PROTONOSUPPORT},
    {WSAESOCKTNOSUPPORT, IP_ERR_SOCKTNOSUPPORT},
    {WSAEOPNOTSUPP, IP_ERR_OPNOTSUPP},
    {WSAEPFNOSUPPORT, IP_ERR_PFNOSUPPORT},
    {WSAEAFNOSUPPORT, IP_ERR_AFNOSUPPORT},
    {WSAEADDRINUSE, IP_ERR_ADDRINUSE},
    {WSAEADDRNOTAVAIL, IP_ERR_ADDRNOTAVAIL},
    {WSAENETDOWN, IP_ERR_NETDOWN},
    {WSAENETUNREACH, IP_ERR_NETUNREACH},
    {WSAENETRESET, IP_ERR_NETRESET},
    {WSAECONNABORTED, IP_ERR_CONNABORTED},
    {WSAECONNRESET, IP_ERR_CONNRESET},
    {WSAENOBUFS, IP_ERR_NOBUFS},
    {WSAEISCONN, IP_ERR_ISCONN},
    {WSAENOTCONN, IP_ERR_NOTCONN},
    {WSAESHUTDOWN, IP_ERR_SHUTDOWN},
    {WSAETOOMANYREFS, IP_ERR_TOOMANYREFS},
    {WSAETIMEDOUT, IP_ERR_TIMEDOUT},
    {WSAECONNREFUSED, IP_ERR_CONNREFUSED},
    {WSAELOOP, IP_ERR_LOOP},
    {WSAENAMETOOLONG, IP_ERR_NAMETOOLONG},
    {WSAEHOSTDOWN, IP_ERR_HOSTDOWN},
    {WSAEHOSTUNREACH, IP_ERR_HOSTUNREACH},
    {WSAENOTEMPTY, IP_ERR_NOTEMPTY},
    {WSAEPROCLIM, IP_ERR_PROCLIM},
    {WSAEUSERS, IP_ERR_USERS},
    {WSAEDQUOT, IP_ERR_DQUOT},
    {WSAESTALE, IP_ERR_STALE},
    {WSAEREMOTE, IP_ERR_REMOTE},
    {WSAEDISCON, IP_ERR_DISCON},
    {WSASYSNOTREADY, IP_ERR_SYSNOTREADY},
    {WSAVERNOTSUPPORTED, IP_ERR_VERNOTSUPPORTED},
    {WSANOTINITIALISED, IP_ERR_NOTINITIALISED},
    {WSAHOST_NOT_FOUND, IP_ERR_HOST_NOT_FOUND},
    {WSATRY_AGAIN, IP_ERR_TRY_AGAIN},
    {WSANO_RECOVERY, IP_ERR_NO_RECOVERY},
    {WSANO_DATA, IP_ERR_NO_DATA},
};

// WinSock expects both fields in network order, so port 80 (0x0050) is stored as the bytes 00 50.
// The memset also clears the structure's padding.
sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(address);
  sa.sin_port = htons(port);
  return sa;
}

// Null outputs are skipped, so Accept and the other callers can hand their own optional pointers
// straight on.
void SplitAddress(const sockaddr_in& sa, uint32_t* address, uint16_t* port) {
  if (address) *address = ntohl(sa.sin_addr.s_addr);
  if (port) *port = ntohs(sa.sin_port);
}

// Answers false for a value outside the enumeration and leaves *name unset; both callers then stop
// with WSAENOPROTOOPT before touching the socket.
bool OptionName(netsys::Option option, int* level, int* name) {
  using netsys::Option;
  *level = SOL_SOCKET;
  switch (option) {
    case Option::Type: *name = SO_TYPE; return true;
    case Option::Error: *name = SO_ERROR; return true;
    case Option::ReuseAddress: *name = SO_REUSEADDR; return true;
    case Option::OobInline: *name = SO_OOBINLINE; return true;
    case Option::SendBuffer: *name = SO_SNDBUF; return true;
    case Option::ReceiveBuffer: *name = SO_RCVBUF; return true;
    case Option::Broadcast: *name = SO_BROADCAST; return true;
    case Option::NoDelay: *level = IPPROTO_TCP; *name = TCP_NODELAY; return true;
  }
  return false;
}

// kInvalid (-1) converts to the value of INVALID_SOCKET, so an unopened socket passed in by
// mistake fails in WinSock with a normal error.
SOCKET Sock(netsys::Socket s) { return static_cast<SOCKET>(s); }

// Records an error found before or after a WinSock call and answers false, so that a caller can
// return it in one statement and LastError() still finds the reason.
bool Invalid(int error) {
  WSASetLastError(error);
  return false;
}

// The counterpart of Invalid for calls that answer a byte count, where failure is -1.
int FailCount(int error) {
  WSASetLastError(error);
  return -1;
}

}  // namespace

// Codes missing from the table become IP_ERR_FATAL, so an unknown failure is never mistaken for
// success.
int SocketErrorCode(int platformError) {
  if (platformError == 0) return IP_ERR_NONE;
  for (const ErrorPair& e : kErrors)
    if (e.platform == platformError) return e.code;
  return IP_ERR_FATAL;
}

int LastSocketError() { return netsys::LastError(); }

namespace netsys {

int Startup(uint16_t* maxUdpDatagram) {
  WSADATA data;
  memset(&data, 0, sizeof data);
  // WSAStartup returns its error directly. WSAGetLastError cannot be relied on when start-up has
  // failed, so r itself is mapped below.
  const int r = WSAStartup(MAKEWORD(1, 1), &data);
  *maxUdpDatagram = r == 0 ? data.iMaxUdpDg : 0;
  return SocketErrorCode(r);
}

// WinSock counts start-ups, so each successful Startup needs one Cleanup; the last one ends the
// service for the process.
void Cleanup() { WSACleanup(); }

int LastError() { return SocketErrorCode(WSAGetLastError()); }

// The seam's type constants are translated rather than passed on, and any other value is refused
// with an error set by hand, since no WinSock call has run to set one.
Socket Open(int type) {
  const int kind = type == kStream ? SOCK_STREAM : type == kDatagram ? SOCK_DGRAM : -1;
  if (kind < 0) {
    WSASetLastError(WSAESOCKTNOSUPPORT);
    return kInvalid;
  }
  const SOCKET s = socket(AF_INET, kind, 0);
  return s == INVALID_SOCKET ? kInvalid : Socket(s);
}

bool Close(Socket s) { return closesocket(Sock(s)) == 0; }

bool SetBlocking(Socket s, bool blocking) {
  // FIONBIO takes the opposite sense: non-zero switches non-blocking mode on.
  u_long on = blocking ? 0 : 1;
  return ioctlsocket(Sock(s), FIONBIO, &on) == 0;
}

bool SetOption(Socket s, Option option, int value) {
  int level, name;
  if (!OptionName(option, &level, &name)) return Invalid(WSAENOPROTOOPT);
  return setsockopt(Sock(s), level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

// *value stays untouched on failure. For Option::Error it receives the raw WinSock number, which
// SocketErrorCode can map.
bool GetOption(Socket s, Option option, int* value) {
  int level, name;
  if (!OptionName(option, &level, &name)) return Invalid(WSAENOPROTOOPT);
  // Starts at 0 because WinSock may fill in fewer bytes than an int for a boolean option; the
  // remaining bytes then read as zero.
  int v = 0;
  int len = sizeof v;
  if (getsockopt(Sock(s), level, name, reinterpret_cast<char*>(&v), &len) != 0) return false;
  if (option == Option::Type) v = v == SOCK_STREAM ? kStream : v == SOCK_DGRAM ? kDatagram : v;
  *value = v;
  return true;
}

bool SetLinger(Socket s, bool on, int seconds) {
  linger l;
  // WinSock's linger fields are 16 bits wide, unlike the int fields of BSD systems, so seconds has
  // to lie between 0 and 65535.
  l.l_onoff = u_short(on ? 1 : 0);
  l.l_linger = u_short(seconds);
  return setsockopt(Sock(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l) == 0;
}

bool GetLinger(Socket s, bool* on, int* seconds) {
  linger l;
  int len = sizeof l;
  if (getsockopt(Sock(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&l), &len) != 0) return false;
  *on = l.l_onoff != 0;
  *seconds = l.l_linger;
  return true;
}

bool Bind(Socket s, uint32_t address, uint16_t port) {
  const sockaddr_in sa = MakeAddress(address, port);
  return bind(Sock(s), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

// On a non-blocking socket, a connection still in progress answers false with IP_ERR_WOULDBLOCK,
// where BSD sockets report IP_ERR_INPROGRESS.
bool Connect(Socket s, uint32_t address, uint16_t port) {
  const sockaddr_in sa = MakeAddress(address, port);
  return connect(Sock(s), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

bool Listen(Socket s, int backlog) { return listen(Sock(s), backlog) == 0; }

// The new socket takes over the listener's blocking mode by itself in WinSock, so no mode has to
// be copied here.
Socket Accept(Socket s, uint32_t* address, uint16_t* port) {
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  int len = sizeof sa;
  const SOCKET a = accept(Sock(s), reinterpret_cast<sockaddr*>(&sa), &len);
  if (a == INVALID_SOCKET) return kInvalid;
  SplitAddress(sa, address, port);
  return Socket(a);
}

bool ShutdownBoth(Socket s) { return shutdown(Sock(s), 2) == 0; }     // SD_BOTH
bool ShutdownReceive(Socket s) { return shutdown(Sock(s), 0) == 0; }  // SD_RECEIVE

bool LocalName(Socket s, uint32_t* address, uint16_t* port) {
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  int len = sizeof sa;
  if (getsockname(Sock(s), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return false;
  // getsockname succeeded, so the last error is set here; SplitAddress can only read an IPv4
  // structure.
  if (sa.sin_family != AF_INET) return Invalid(WSAEAFNOSUPPORT);
  SplitAddress(sa, address, port);
  return true;
}

// A result of 0 on a stream socket, for a non-zero length, means the peer closed its side in an
// orderly way. It is not an error, and LastError() says nothing about it.
int Receive(Socket s, void* buffer, int length, bool oob) {
  if (length < 0) return FailCount(WSAEINVAL);
  return recv(Sock(s), static_cast<char*>(buffer), length, oob ? MSG_OOB : 0);
}

int Send(Socket s, const void* buffer, int length, bool oob) {
  if (length < 0) return FailCount(WSAEINVAL);
  return send(Sock(s), static_cast<const char*>(buffer), length, oob ? MSG_OOB : 0);
}

int ReceiveFrom(Socket s, void* buffer, int length, uint32_t* address, uint16_t* port) {
  if (length < 0) return FailCount(WSAEINVAL);
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  int len = sizeof sa;
  // A datagram longer than length is an error in WinSock: the call answers -1 with IP_ERR_MSGSIZE,
  // although the part that fits is already in the buffer. BSD sockets return the shortened count
  // instead.
  const int n = recvfrom(Sock(s), static_cast<char*>(buffer), length, 0, reinterpret_cast<sockaddr*>(&sa), &len);
  if (n < 0) return -1;
  SplitAddress(sa, address, port);
  return n;
}

int SendTo(Socket s, const void* buffer, int length, uint32_t address, uint16_t port) {
  if (length < 0) return FailCount(WSAEINVAL);
  const sockaddr_in sa = MakeAddress(address, port);
  return sendto(Sock(s), static_cast<const char*>(buffer), length, 0, reinterpret_cast<const sockaddr*>(&sa),
                sizeof sa);
}

// The socket goes into exactly one of the three sets, chosen by bit. With any other value all
// three are null, which WinSock rejects, so the answer is -1.
int Select(Socket s, unsigned bit, long seconds, long microseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(Sock(s), &set);
  timeval t;
  t.tv_sec = seconds;
  t.tv_usec = microseconds;
  // WinSock ignores the first argument, the highest descriptor plus one on BSD systems. A failed
  // non-blocking connect shows up in the third set, not as writable.
  const int r = select(0, bit == 1 ? &set : nullptr, bit == 2 ? &set : nullptr, bit == 4 ? &set : nullptr, &t);
  if (r == SOCKET_ERROR) return -1;
  return r > 0 && FD_ISSET(Sock(s), &set) ? 1 : 0;
}

int LookUpHost(const char* name, uint32_t* address) {
  const hostent* h = gethostbyname(name);
  if (!h) {
    const int code = LastError();
    // A failed lookup must not answer IP_ERR_NONE, so a missing error code is replaced by a
    // definite one. The other lookups follow the same rule.
    return code == IP_ERR_NONE ? IP_ERR_HOST_NOT_FOUND : code;
  }
  if (h->h_addrtype != AF_INET || h->h_length != 4 || !h->h_addr_list || !h->h_addr_list[0])
    return IP_ERR_NO_DATA;
  uint32_t net;
  // The answer lies in storage that WinSock owns and reuses for the thread's next lookup, so the
  // address is copied out at once. It is typed as char bytes, and memcpy makes no assumption about
  // their alignment.
  memcpy(&net, h->h_addr_list[0], 4);
  *address = ntohl(net);
  return IP_ERR_NONE;
}

int LookUpAddress(uint32_t address, char* name, size_t capacity) {
  if (capacity) name[0] = 0;
  const uint32_t net = htonl(address);
  const hostent* h = gethostbyaddr(reinterpret_cast<const char*>(&net), 4, AF_INET);
  if (!h) {
    const int code = LastError();
    return code == IP_ERR_NONE ? IP_ERR_HOST_NOT_FOUND : code;
  }
  if (!h->h_name) return IP_ERR_NO_DATA;
  // The resolver's answer may be longer than any buffer of ours.
  const size_t len = strnlen(h->h_name, capacity);
  // strnlen stops at capacity, so reaching it means there is no room for the NUL. With capacity 8,
  // a 7-character name fits and an 8-character one does not; capacity 0 always ends here.
  if (len >= capacity) return IP_ERR_NAMETOOLONG;
  memcpy(name, h->h_name, len + 1);
  return IP_ERR_NONE;
}

int LookUpProtocol(const char* name, int* number) {
  const protoent* p = getprotobyname(name);
  if (!p) {
    const int code = LastError();
    return code == IP_ERR_NONE ? IP_ERR_NO_DATA : code;
  }
  *number = p->p_proto;
  return IP_ERR_NONE;
}

// The entry belongs to WinSock, so only the port is taken from it. It is stored in network order:
// the bytes 00 50 come back as 80.
int LookUpService(const char* service, const char* protocol, uint16_t* port) {
  const servent* s = getservbyname(service, protocol);
  if (!s) {
    const int code = LastError();
    return code == IP_ERR_NONE ? IP_ERR_NO_DATA : code;
  }
  *port = ntohs(u_short(s->s_port));
  return IP_ERR_NONE;
}

}  // namespace netsys
