// Byte layout of an IPC datagram, its checks, and the sender's stamp and counter.
//
//   offset 0   u32 session stamp of the sending process
//          4   u32 sequence number (process-wide counter of the sender)
//          8   u32 payload length L
//         12   L   payload
//     12 + L   4   trailing zero bytes; the receiver ignores them
//
// All integers are network order; a datagram is L + 16 bytes.
#pragma once

#include <cstdint>

constexpr uint32_t kIpcHeaderBytes = 12;
constexpr uint32_t kIpcOverheadBytes = 16;
// At most this many senders are remembered by a node's replay filter.
constexpr int kIpcMaxSenders = 256;

struct IpcHeader {
  uint32_t session;
  uint32_t sequence;
  uint32_t length;
};

// True when a payload of length bytes makes a datagram of at most maxDatagram bytes.
bool IpcPayloadFits(uint32_t length, uint32_t maxDatagram);

// Writes the whole datagram (length + 16 bytes) into out.
void IpcWriteDatagram(uint8_t* out, const IpcHeader& header, const uint8_t* payload);

// Checks n received bytes: the 12 header bytes must be there, then the length field must be at
// least 1 and at most what remains. Only then is the header read. The payload starts at
// data + kIpcHeaderBytes.
bool IpcReadDatagram(const uint8_t* data, uint32_t n, IpcHeader* header);

// The low 32 bits of the system time in 100 ns units since 1601-01-01 UTC, taken at the first
// call in the process.
uint32_t SessionStamp();
// The process-wide counter: answers its value, then counts up.
uint32_t NextSequence();

// The replay rule for a known sender of the same session: accept only a later sequence. Serial
// arithmetic, so the counter may wrap.
inline bool IpcSequenceIsNewer(uint32_t stored, uint32_t received) {
  return int32_t(received - stored) > 0;
}
