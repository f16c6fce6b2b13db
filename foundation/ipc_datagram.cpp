/*
 * Packs and checks the datagram frame and supplies the two values, session stamp and sequence
 * number, by which a receiver tells new datagrams from repeats.
 */
#include "ipc_datagram.h"

#include "ipaddress.h"

#include <atomic>
#include <chrono>
#include <cstring>

bool IpcPayloadFits(uint32_t length, uint32_t maxDatagram) {
  return maxDatagram >= kIpcOverheadBytes && length <= maxDatagram - kIpcOverheadBytes;
}

void IpcWriteDatagram(uint8_t* out, const IpcHeader& header, const uint8_t* payload) {
  WriteNet32(out, header.session);
  WriteNet32(out + 4, header.sequence);
  WriteNet32(out + 8, header.length);
  // With length 0 the payload may be null, so memcpy is skipped.
  if (header.length) memcpy(out + kIpcHeaderBytes, payload, header.length);
  memset(out + kIpcHeaderBytes + header.length, 0, kIpcOverheadBytes - kIpcHeaderBytes);
}

bool IpcReadDatagram(const uint8_t* data, uint32_t n, IpcHeader* header) {
  if (n < kIpcHeaderBytes) return false;
  // For n = 20, lengths 1 to 8 pass; the four trailing bytes are not demanded.
  const uint32_t length = ReadNet32(data + 8);
  // Compared against what remains, so a huge length cannot wrap the sum.
  if (length < 1 || length > n - kIpcHeaderBytes) return false;
  header->session = ReadNet32(data);
  header->sequence = ReadNet32(data + 4);
  header->length = length;
  return true;
}

namespace {

uint32_t FileTimeNowLow() {
  // 100 ns intervals between 1601-01-01 and 1970-01-01.
  constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
  const int64_t since1970 =
      std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
  return uint32_t(kUnixEpochAsFileTime + uint64_t(since1970));
}

std::atomic<uint32_t> g_sequence{0};

}  // namespace

// Fixed for the life of the process by the static. The low 32 bits wrap about every 429 seconds,
// so stamps can be compared for equality but not for age.
uint32_t SessionStamp() {
  static const uint32_t stamp = FileTimeNowLow();
  return stamp;
}

// The atomic step gives concurrent senders different numbers.
uint32_t NextSequence() { return g_sequence.fetch_add(1); }
