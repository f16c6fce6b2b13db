// IPv4 addresses as 32-bit values in host order and as dotted text, and the byte-order helpers
// of the socket layer (network order is most significant byte first).
#pragma once

#include <cstdint>

constexpr uint32_t kIpLoopback = 0x7F000001u;  // 127.0.0.1
constexpr uint32_t kIpAny = 0;
// The largest UDP payload over IPv4, for socket services that report no figure.
constexpr uint16_t kUdpDefaultMaxDatagram = 65507;

// Four decimal parts 0..255 separated by dots, nothing else; true with the address.
bool ParseDottedAddress(const char* text, uint32_t* address);
// "a.b.c.d" into text, which holds at least 16 bytes.
void FormatDottedAddress(uint32_t address, char* text);

inline uint8_t NetToHost8(uint8_t v) { return v; }
inline uint8_t HostToNet8(uint8_t v) { return v; }
inline int8_t NetToHost8(int8_t v) { return v; }
inline int8_t HostToNet8(int8_t v) { return v; }

// The swap is its own inverse; these read the value's bytes in memory order, so they are right
// on hosts of either order.
inline uint16_t NetToHost16(uint16_t v) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&v);
  return uint16_t((b[0] << 8) | b[1]);
}
inline uint32_t NetToHost32(uint32_t v) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&v);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
inline uint16_t HostToNet16(uint16_t v) { return NetToHost16(v); }
inline uint32_t HostToNet32(uint32_t v) { return NetToHost32(v); }
inline int16_t NetToHost16(int16_t v) { return int16_t(NetToHost16(uint16_t(v))); }
inline int16_t HostToNet16(int16_t v) { return int16_t(HostToNet16(uint16_t(v))); }
inline int32_t NetToHost32(int32_t v) { return int32_t(NetToHost32(uint32_t(v))); }
inline int32_t HostToNet32(int32_t v) { return int32_t(HostToNet32(uint32_t(v))); }

// Big-endian fields of a byte layout.
inline uint32_t ReadNet32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void WriteNet32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
