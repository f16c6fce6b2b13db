// BSD sockets behind the socket seam (the native test build).
#include "iperror.h"
#include "netsys.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Turns host-order IPv4 requests into BSD socket calls and their results back again. MakeAddress
// and SplitAddress convert at the border, so network order stays inside these functions. A failing
// socket call leaves its reason in errno, set by the system or by the function itself when it
// refuses an argument; LastError() then maps it through the ErrorPair table. errno is the only
// state shared between calls, so it has to be read before another call overwrites it. The lookups
// return their code directly instead.
struct ErrorPair {
  int platform;
  int code;
};

// The classic socket error list under its BSD names. Linux has no EPROCLIM and no disconnect
// error; EAGAIN is EWOULDBLOCK there.
const ErrorPair kErrors[] = {
    {EINTR, IP_ERR_INTR},
    {EBADF, IP_ERR_BADF},
    {EACCES, IP_ERR_ACCES},
    {EFAULT, IP_ERR_FAULT},
    {EINVAL, IP_ERR_INVAL},
    {EMFILE, IP_ERR_MFILE},
    {EWOULDBLOCK, IP_ERR_WOULDBLOCK},
    {EAGAIN, IP_ERR_WOULDBLOCK},
    {EINPROGRESS, IP_ERR_INPROGRESS},
    {EALREADY, IP_ERR_ALREADY},
    {ENOTSOCK, IP_ERR_NOTSOCK},
    {EDESTADDRREQ, IP_ERR_DESTADDRREQ},
    {EMSGSIZE, IP_ERR_MSGSIZE},
    {EPROTOTYPE, IP_ERR_PROTOTYPE},
    {ENOPROTOOPT, IP_ERR_NOPROTOOPT},
    {EPROTONOSUPPORT, IP_ERR_PROTONOSUPPORT},
    {ESOCKTNOSUPPORT, IP_ERR_SOCKTNOSUPPORT},
    {EOPNOTSUPP, IP_ERR_OPNOTSUPP},
    {EPFNOSUPPORT, IP_ERR_PFNOSUPPORT},
    {EAFNOSUPPORT, IP_ERR_AFNOSUPPORT},
    {EADDRINUSE, IP_ERR_ADDRINUSE},
    {EADDRNOTAVAIL, IP_ERR_ADDRNOTAVAIL},
    {ENETDOWN, IP_ERR_NETDOWN},
    {ENETUNREACH, IP_ERR_NETUNREACH},
    {ENETRESET, IP_ERR_NETRESET},
    {ECONNABORTED, IP_ERR_CONNABORTED},
    {ECONNRESET, IP_ERR_CONNRESET},
    {ENOBUFS, IP_ERR_NOBUFS},
    {EISCONN, IP_ERR_ISCONN},
    {ENOTCONN, IP_ERR_NOTCONN},
    {ESHUTDOWN, IP_ERR_SHUTDOWN},
    {ETOOMANYREFS, IP_ERR_TOOMANYREFS},
    {ETIMEDOUT, IP_ERR_TIMEDOUT},
    {ECONNREFUSED, IP_ERR_CONNREFUSED},
    {ELOOP, IP_ERR_LOOP},
    {ENAMETOOLONG, IP_ERR_NAMETOOLONG},
    {EHOSTDOWN, IP_ERR_HOSTDOWN},
    {EHOSTUNREACH, IP_ERR_HOSTUNREACH},
    {ENOTEMPTY, IP_ERR_NOTEMPTY},
    {EUSERS, IP_ERR_USERS},
    {EDQUOT, IP_ERR_DQUOT},
    {ESTALE, IP_ERR_STALE},
    {EREMOTE, IP_ERR_REMOTE},
};

// Translates getaddrinfo and getnameinfo results, which are numbered separately from errno and so
// cannot go through kErrors. Two of the names are not defined by every C library setup, hence the
// #ifdef guards.
int ResolverCode(int eai) {
  switch (eai) {
    case 0: return IP_ERR_NONE;
    case EAI_NONAME: return IP_ERR_HOST_NOT_FOUND;
    case EAI_AGAIN: return IP_ERR_TRY_AGAIN;
    case EAI_FAIL: return IP_ERR_NO_RECOVERY;
#ifdef EAI_NODATA
    case EAI_NODATA: return IP_ERR_NO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return IP_ERR_NO_DATA;
#endif
    // EAI_SYSTEM means the real reason is in errno, so this has to run before any other call that
    // may change errno. Both callers invoke it straight after the failed lookup.
    case EAI_SYSTEM: return SocketErrorCode(errno);
    default: return IP_ERR_FATAL;
  }
}

// Clearing the structure first also zeroes its padding field. The address is stored most
// significant byte first: 0x7F000001 becomes the bytes 7F 00 00 01, which is 127.0.0.1.
sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(address);
  sa.sin_port = htons(port);
  return sa;
}

// Either output may be null when the caller does not want that part.
void SplitAddress(const sockaddr_in& sa, uint32_t* address, uint16_t* port) {
  if (address) *address = ntohl(sa.sin_addr.s_addr);
  if (port) *port = ntohs(sa.sin_port);
}

// Finds the level and name pair that setsockopt and getsockopt need. SOL_SOCKET is preset because
// only NoDelay belongs to the TCP level. For a value outside the enumeration it answers false with
// *name unset, and the caller supplies the error.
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

int Fd(netsys::Socket s) { return static_cast<int>(s); }

}  // namespace

// A linear search in which the first match wins, so the table may hold EWOULDBLOCK and EAGAIN even
// where they are the same number; as switch labels they would clash. A number not in the table
// becomes IP_ERR_FATAL, never IP_ERR_NONE.
int SocketErrorCode(int platformError) {
  if (platformError == 0) return IP_ERR_NONE;
  for (const ErrorPair& e : kErrors)
    if (e.platform == platformError) return e.code;
  return IP_ERR_FATAL;
}

int LastSocketError() { return netsys::LastError(); }

namespace netsys {

int Startup(uint16_t* maxUdpDatagram) {
  *maxUdpDatagram = 0;  // BSD sockets report no such figure
  return IP_ERR_NONE;
}

void Cleanup() {}

// Reading does not clear errno, and a successful call need not reset it, so the answer means
// something only right after a failure.
int LastError() { return SocketErrorCode(errno); }

Socket Open(int type) {
  const int kind = type == kStream ? SOCK_STREAM : type == kDatagram ? SOCK_DGRAM : -1;
  if (kind < 0) {
    // No system call has run yet, so errno is set by hand; otherwise LastError() would report some
    // earlier failure.
    errno = ESOCKTNOSUPPORT;
    return kInvalid;
  }
  // SOCK_CLOEXEC sets the close-on-exec flag in the same step that creates the descriptor, leaving
  // no moment in which another thread's exec could inherit it.
  const int fd = socket(AF_INET, kind | SOCK_CLOEXEC, 0);
  return fd < 0 ? kInvalid : Socket(fd);
}

bool Close(Socket s) { return close(Fd(s)) == 0; }

// Reads the flags first and changes only O_NONBLOCK, because F_SETFL replaces the whole set of
// status flags.
bool SetBlocking(Socket s, bool blocking) {
  const int flags = fcntl(Fd(s), F_GETFL);
  if (flags < 0) return false;
  return fcntl(Fd(s), F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

bool SetOption(Socket s, Option option, int value) {
  int level, name;
  if (!OptionName(option, &level, &name)) {
    errno = ENOPROTOOPT;
    return false;
  }
  return setsockopt(Fd(s), level, name, &value, sizeof value) == 0;
}

// *value is written only on success. Option::Error gives the system's own error number, not an
// IP_ERR_ code; SocketErrorCode does that mapping. Reading it also clears the socket's pending
// error.
bool GetOption(Socket s, Option option, int* value) {
  int level, name;
  if (!OptionName(option, &level, &name)) {
    errno = ENOPROTOOPT;
    return false;
  }
  int v = 0;
  socklen_t len = sizeof v;
  if (getsockopt(Fd(s), level, name, &v, &len) != 0) return false;
  // SO_TYPE answers in the system's numbering, so it is turned back into the seam's constants;
  // another type passes through unchanged.
  if (option == Option::Type) v = v == SOCK_STREAM ? kStream : v == SOCK_DGRAM ? kDatagram : v;
  *value = v;
  return true;
}

bool SetLinger(Socket s, bool on, int seconds) {
  linger l;
  l.l_onoff = on ? 1 : 0;
  l.l_linger = seconds;
  return setsockopt(Fd(s), SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0;
}

bool GetLinger(Socket s, bool* on, int* seconds) {
  linger l;
  socklen_t len = sizeof l;
  if (getsockopt(Fd(s), SOL_SOCKET, SO_LINGER, &l, &len) != 0) return false;
  *on = l.l_onoff != 0;
  *seconds = l.l_linger;
  return true;
}

bool Bind(Socket s, uint32_t address, uint16_t port) {
  const sockaddr_in sa = MakeAddress(address, port);
  return bind(Fd(s), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

// On a non-blocking socket, a connection that is still being set up also answers false, with
// LastError() giving IP_ERR_INPROGRESS.
bool Connect(Socket s, uint32_t address, uint16_t port) {
  const sockaddr_in sa = MakeAddress(address, port);
  return connect(Fd(s), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

bool Listen(Socket s, int backlog) { return listen(Fd(s), backlog) == 0; }

Socket Accept(Socket s, uint32_t* address, uint16_t* port) {
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  // Linux does not pass O_NONBLOCK on to an accepted socket, so the listener's mode is read here
  // and handed to accept4. Reading it before accepting means that a failure here does not cost a
  // connection already taken from the queue.
  const int flags = fcntl(Fd(s), F_GETFL);
  if (flags < 0) return kInvalid;
  const int fd = accept4(Fd(s), reinterpret_cast<sockaddr*>(&sa), &len,
                         SOCK_CLOEXEC | ((flags & O_NONBLOCK) ? SOCK_NONBLOCK : 0));
  if (fd < 0) return kInvalid;
  SplitAddress(sa, address, port);
  return Socket(fd);
}

bool ShutdownBoth(Socket s) { return shutdown(Fd(s), SHUT_RDWR) == 0; }
bool ShutdownReceive(Socket s) { return shutdown(Fd(s), SHUT_RD) == 0; }

bool LocalName(Socket s, uint32_t* address, uint16_t* port) {
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  if (getsockname(Fd(s), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return false;
  // SplitAddress reads the structure as IPv4, so another family is refused. getsockname has
  // succeeded at this point, so errno must be set explicitly.
  if (sa.sin_family != AF_INET) {
    errno = EAFNOSUPPORT;
    return false;
  }
  SplitAddress(sa, address, port);
  return true;
}

// MSG_NOSIGNAL: a peer that has gone must give an error, not end the process.
int Receive(Socket s, void* buffer, int length, bool oob) {
  // A negative length would turn into a huge size_t in the call below. A result of 0 from a stream
  // socket with a non-zero length means the peer has finished sending.
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  return int(recv(Fd(s), buffer, size_t(length), oob ? MSG_OOB : 0));
}

int Send(Socket s, const void* buffer, int length, bool oob) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  return int(send(Fd(s), buffer, size_t(length), MSG_NOSIGNAL | (oob ? MSG_OOB : 0)));
}

int ReceiveFrom(Socket s, void* buffer, int length, uint32_t* address, uint16_t* port) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  sockaddr_in sa;
  // If the system fills in no sender, as with a connected stream socket, the cleared structure
  // yields address 0 and port 0.
  memset(&sa, 0, sizeof sa);
  socklen_t len = sizeof sa;
  const ssize_t n = recvfrom(Fd(s), buffer, size_t(length), 0, reinterpret_cast<sockaddr*>(&sa), &len);
  if (n < 0) return -1;
  SplitAddress(sa, address, port);
  return int(n);
}

int SendTo(Socket s, const void* buffer, int length, uint32_t address, uint16_t port) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  const sockaddr_in sa = MakeAddress(address, port);
  return int(sendto(Fd(s), buffer, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa),
                    sizeof sa));
}

// poll rather than select: select cannot take descriptors from FD_SETSIZE up. The ready masks
// are those that select reports for each of its three sets.
int Select(Socket s, unsigned bit, long seconds, long microseconds) {
  pollfd p;
  p.fd = Fd(s);
  p.events = bit == 1 ? POLLIN : bit == 2 ? POLLOUT : POLLPRI;
  p.revents = 0;
  // Rounds up to whole milliseconds so that a short wait does not become a mere poll: 1
  // microsecond gives (1 + 999) / 1000 = 1 ms, 1500 give 2 ms, and 0 stays 0.
  const long ms = seconds * 1000 + (microseconds + 999) / 1000;
  const int r = poll(&p, 1, int(ms));
  if (r <= 0) return r < 0 ? -1 : 0;
  // poll counts a descriptor that is not open as a result rather than a failure, so it is
  // converted here into the -1 that select would give.
  if (p.revents & POLLNVAL) {
    errno = EBADF;
    return -1;
  }
  // poll reports POLLHUP and POLLERR without being asked, so a positive result alone does not
  // prove the requested condition. A hang-up counts as readable because a receive would then
  // return at once.
  const short ready = bit == 1 ? (POLLIN | POLLHUP | POLLERR) : bit == 2 ? (POLLOUT | POLLERR) : POLLPRI;
  return (p.revents & ready) ? 1 : 0;
}

int LookUpHost(const char* name, uint32_t* address) {
  addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  const int r = getaddrinfo(name, nullptr, &hints, &found);
  if (r != 0) return ResolverCode(r);
  // Stands if the list holds no usable IPv4 entry. Otherwise the first such entry wins, and the
  // list is freed on both paths.
  int code = IP_ERR_NO_DATA;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      *address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
      code = IP_ERR_NONE;
      break;
    }
  }
  freeaddrinfo(found);
  return code;
}

int LookUpAddress(uint32_t address, char* name, size_t capacity) {
  if (capacity) name[0] = 0;
  const sockaddr_in sa = MakeAddress(address, 0);
  char host[NI_MAXHOST];
  const int r = getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                            NI_NAMEREQD);
  if (r != 0) return ResolverCode(r);
  const size_t len = strnlen(host, sizeof host);
  // The terminating NUL needs room too: "localhost" has 9 characters, so it fits a capacity of 10
  // but not 9. A capacity of 0 always ends here, before anything is written.
  if (len >= capacity) return IP_ERR_NAMETOOLONG;
  memcpy(name, host, len + 1);
  return IP_ERR_NONE;
}

int LookUpProtocol(const char* name, int* number) {
  protoent entry, *found = nullptr;
  char buffer[1024];
  // The _r form returns 0 with a null result when there is no such entry, so both are tested. The
  // entry's strings live in the local buffer, and only the number leaves the function.
  if (getprotobyname_r(name, &entry, buffer, sizeof buffer, &found) != 0 || !found) return IP_ERR_NO_DATA;
  *number = found->p_proto;
  return IP_ERR_NONE;
}

// Works as LookUpProtocol does. s_port holds the port in network order within an int, so it is
// narrowed to 16 bits before the swap.
int LookUpService(const char* service, const char* protocol, uint16_t* port) {
  servent entry, *found = nullptr;
  char buffer[1024];
  if (getservbyname_r(service, protocol, &entry, buffer, sizeof buffer, &found) != 0 || !found)
    return IP_ERR_NO_DATA;
  *port = ntohs(uint16_t(found->s_port));
  return IP_ERR_NONE;
}

}  // namespace netsys
