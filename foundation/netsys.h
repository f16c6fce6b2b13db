// The socket layer's platform seam: IPv4 socket calls, readiness tests and the resolver,
// implemented by netsys_win32.cpp (WinSock 1.1) and netsys_posix.cpp (BSD sockets).
// Addresses and ports cross this seam in host order. A call that fails leaves its error for
// LastError(), already mapped onto an IP_ERR_ code; resolver calls answer their code directly,
// because the platforms keep resolver errors apart from socket errors.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netsys {

// A platform socket (a SOCKET on Win32, a file descriptor elsewhere); kInvalid when none.
using Socket = std::intptr_t;
constexpr Socket kInvalid = -1;

constexpr int kStream = 1;
constexpr int kDatagram = 2;

// Starts the platform's socket service, asking for version 1.1. Answers the mapped start-up
// error (0 on success) and the largest UDP datagram the service reports (0 when it reports none).
int Startup(uint16_t* maxUdpDatagram);
void Cleanup();

int LastError();

Socket Open(int type);  // IPv4, protocol 0
bool Close(Socket s);
bool SetBlocking(Socket s, bool blocking);

enum class Option { Type, Error, ReuseAddress, OobInline, SendBuffer, ReceiveBuffer, Broadcast, NoDelay };
bool SetOption(Socket s, Option option, int value);
bool GetOption(Socket s, Option option, int* value);
bool SetLinger(Socket s, bool on, int seconds);
bool GetLinger(Socket s, bool* on, int* seconds);

bool Bind(Socket s, uint32_t address, uint16_t port);
bool Connect(Socket s, uint32_t address, uint16_t port);
bool Listen(Socket s, int backlog);
// The accepted socket, or kInvalid; address and port of the peer when non-null. It has the
// listening socket's blocking mode, as on Win32.
Socket Accept(Socket s, uint32_t* address, uint16_t* port);
bool ShutdownBoth(Socket s);
// Stops receiving; a thread waiting for the socket to become readable wakes where the platform
// does so (Linux does, also for datagram sockets).
bool ShutdownReceive(Socket s);
bool LocalName(Socket s, uint32_t* address, uint16_t* port);

// Bytes moved, or -1.
int Receive(Socket s, void* buffer, int length, bool oob);
int Send(Socket s, const void* buffer, int length, bool oob);
int ReceiveFrom(Socket s, void* buffer, int length, uint32_t* address, uint16_t* port);
int SendTo(Socket s, const void* buffer, int length, uint32_t address, uint16_t port);

// Waits until the socket is readable (1), writable (2) or has an exceptional condition (4):
// 1 when it is, 0 when the time ran out, -1 on failure.
int Select(Socket s, unsigned bit, long seconds, long microseconds);

// Resolver. Each answers IP_ERR_NONE or the resolver's code (IP_ERR_HOST_NOT_FOUND ..
// IP_ERR_NO_DATA, or IP_ERR_FATAL).
int LookUpHost(const char* name, uint32_t* address);
// The host name of an address into name (capacity bytes with the NUL); a name that does not
// fit answers IP_ERR_NAMETOOLONG and leaves name empty.
int LookUpAddress(uint32_t address, char* name, size_t capacity);
int LookUpProtocol(const char* name, int* number);
int LookUpService(const char* service, const char* protocol, uint16_t* port);

}  // namespace netsys
