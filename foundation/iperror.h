// Error codes of the socket and IPC layers (a code is its position in the list), the socket
// event bits, and their names for traces.
#pragma once

enum {
  IP_ERR_NONE,
  IP_ERR_INTR,
  IP_ERR_BADF,
  IP_ERR_ACCES,
  IP_ERR_FAULT,
  IP_ERR_INVAL,
  IP_ERR_MFILE,
  IP_ERR_WOULDBLOCK,
  IP_ERR_INPROGRESS,
  IP_ERR_ALREADY,
  IP_ERR_NOTSOCK,
  IP_ERR_DESTADDRREQ,
  IP_ERR_MSGSIZE,
  IP_ERR_PROTOTYPE,
  IP_ERR_NOPROTOOPT,
  IP_ERR_PROTONOSUPPORT,
  IP_ERR_SOCKTNOSUPPORT,
  IP_ERR_OPNOTSUPP,
  IP_ERR_PFNOSUPPORT,
  IP_ERR_AFNOSUPPORT,
  IP_ERR_ADDRINUSE,
  IP_ERR_ADDRNOTAVAIL,
  IP_ERR_NETDOWN,
  IP_ERR_NETUNREACH,
  IP_ERR_NETRESET,
  IP_ERR_CONNABORTED,
  IP_ERR_CONNRESET,
  IP_ERR_NOBUFS,
  IP_ERR_ISCONN,
  IP_ERR_NOTCONN,
  IP_ERR_SHUTDOWN,
  IP_ERR_TOOMANYREFS,
  IP_ERR_TIMEDOUT,
  IP_ERR_CONNREFUSED,
  IP_ERR_LOOP,
  IP_ERR_NAMETOOLONG,
  IP_ERR_HOSTDOWN,
  IP_ERR_HOSTUNREACH,
  IP_ERR_NOTEMPTY,
  IP_ERR_PROCLIM,
  IP_ERR_USERS,
  IP_ERR_DQUOT,
  IP_ERR_STALE,
  IP_ERR_REMOTE,
  IP_ERR_DISCON,
  IP_ERR_SYSNOTREADY,
  IP_ERR_VERNOTSUPPORTED,
  IP_ERR_NOTINITIALISED,
  IP_ERR_HOST_NOT_FOUND,
  IP_ERR_TRY_AGAIN,
  IP_ERR_NO_RECOVERY,
  IP_ERR_NO_DATA,
  IP_ERR_SUCCESS,
  IP_ERR_NO_MEMORY,
  IP_ERR_FATAL,
};

// Socket event bits.
enum : unsigned {
  SOCK_EV_NONE = 0,
  SOCK_EV_READABLE = 1,
  SOCK_EV_WRITABLE = 2,
  SOCK_EV_ERROR = 4,
};

// The name of a code; "IP_ERR_UNKNOWN" outside 0..IP_ERR_FATAL.
const char* IpErrorText(int code);
const char* SockEventText(int value);

// A platform socket error number onto a code: 0 is IP_ERR_NONE, each error of the classic
// socket list its namesake, anything else IP_ERR_FATAL. Defined by the platform backend.
int SocketErrorCode(int platformError);
// The code of the calling thread's last platform socket error.
int LastSocketError();
