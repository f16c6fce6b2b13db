/*
 * Turns error codes and socket event values into fixed names for traces; the answers are string
 * literals, so callers must not free them.
 */
#include "iperror.h"

namespace {

// Indexed directly by code, so the order must match the enum in the header.
const char* const kNames[] = {
    "IP_ERR_NONE",           "IP_ERR_INTR",          "IP_ERR_BADF",
    "IP_ERR_ACCES",          "IP_ERR_FAULT",         "IP_ERR_INVAL",
    "IP_ERR_MFILE",          "IP_ERR_WOULDBLOCK",    "IP_ERR_INPROGRESS",
    "IP_ERR_ALREADY",        "IP_ERR_NOTSOCK",       "IP_ERR_DESTADDRREQ",
    "IP_ERR_MSGSIZE",        "IP_ERR_PROTOTYPE",     "IP_ERR_NOPROTOOPT",
    "IP_ERR_PROTONOSUPPORT", "IP_ERR_SOCKTNOSUPPORT", "IP_ERR_OPNOTSUPP",
    "IP_ERR_PFNOSUPPORT",    "IP_ERR_AFNOSUPPORT",   "IP_ERR_ADDRINUSE",
    "IP_ERR_ADDRNOTAVAIL",   "IP_ERR_NETDOWN",       "IP_ERR_NETUNREACH",
    "IP_ERR_NETRESET",       "IP_ERR_CONNABORTED",   "IP_ERR_CONNRESET",
    "IP_ERR_NOBUFS",         "IP_ERR_ISCONN",        "IP_ERR_NOTCONN",
    "IP_ERR_SHUTDOWN",       "IP_ERR_TOOMANYREFS",   "IP_ERR_TIMEDOUT",
    "IP_ERR_CONNREFUSED",    "IP_ERR_LOOP",          "IP_ERR_NAMETOOLONG",
    "IP_ERR_HOSTDOWN",       "IP_ERR_HOSTUNREACH",   "IP_ERR_NOTEMPTY",
    "IP_ERR_PROCLIM",        "IP_ERR_USERS",         "IP_ERR_DQUOT",
    "IP_ERR_STALE",          "IP_ERR_REMOTE",        "IP_ERR_DISCON",
    "IP_ERR_SYSNOTREADY",    "IP_ERR_VERNOTSUPPORTED", "IP_ERR_NOTINITIALISED",
    "IP_ERR_HOST_NOT_FOUND", "IP_ERR_TRY_AGAIN",     "IP_ERR_NO_RECOVERY",
    "IP_ERR_NO_DATA",        "IP_ERR_SUCCESS",       "IP_ERR_NO_MEMORY",
    "IP_ERR_FATAL",
};
// Compares the counts only: two swapped names would still compile. A new code needs its name at
// the same position, and IP_ERR_FATAL must stay last because it is the upper bound here and in
// IpErrorText.
static_assert(sizeof kNames / sizeof kNames[0] == IP_ERR_FATAL + 1, "one name per code");

}  // namespace

const char* IpErrorText(int code) {
  if (code < 0 || code > IP_ERR_FATAL) return "IP_ERR_UNKNOWN";
  return kNames[code];
}

// Matches whole values, not single bits.
const char* SockEventText(int value) {
  switch (value) {
    case int(SOCK_EV_NONE): return "SOCK_EV_NONE";
    case int(SOCK_EV_READABLE): return "SOCK_EV_READABLE";
    case int(SOCK_EV_WRITABLE): return "SOCK_EV_WRITABLE";
    // The readable and writable bits together (1 | 2). Combinations with the error bit, such as 5,
    // fall to the default.
    case 3: return "undefined";
    case int(SOCK_EV_ERROR): return "SOCK_EV_ERROR";
    default: return "Unknown";
  }
}
