// Places recorded sound in the known signal that capture.raw held. The test sound device itself
// skips short pieces of its input file (under a twentieth of a second, inside buffers as well as
// between them), so a packet is runs of the signal, some only a few bytes long: each run is found
// where it lies, and the runs of all packets must follow one another forwards with only such
// short skips between them. A lost, doubled or reordered buffer breaks that.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

// Bytes in which every run of 32 occurs once; never 0x80, the silence of 8-bit sound.
inline std::vector<uint8_t> MakeSignal(size_t n, uint32_t seed) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    uint8_t b = uint8_t(x >> 16);
    bytes[i] = b == 0x80 ? 0x81 : b;
  }
  return bytes;
}

struct Placement {
  bool ok = true;
  std::string problem;
  size_t firstAt = 0;       // signal offset of the first byte recorded
  size_t skipped = 0;       // signal bytes the device skipped, in all
  size_t largestSkip = 0;
  size_t unplaced = 0;      // recorded bytes in runs too short to place (a few at most)
};

// Walks the packets' bytes along the signal; a byte that does not follow on is looked up again
// from there on (never behind), and the skip to it must stay below maxSkip.
inline Placement PlaceInSignal(const std::vector<uint8_t>& signal,
                               const std::vector<std::vector<uint8_t>>& packets, size_t maxSkip) {
  Placement p;
  std::vector<uint8_t> got;
  for (const auto& packet : packets) got.insert(got.end(), packet.begin(), packet.end());
  const size_t probe = 32;
  if (got.size() < probe) {
    p.ok = false;
    p.problem = "less than a probe of sound";
    return p;
  }
  auto at = std::search(signal.begin(), signal.end(), got.begin(), got.begin() + probe);
  if (at == signal.end()) {
    p.ok = false;
    p.problem = "the first bytes are not from the signal";
    return p;
  }
  size_t sig = size_t(at - signal.begin());
  p.firstAt = sig;
  size_t pos = 0;
  while (pos < got.size()) {
    if (sig < signal.size() && got[pos] == signal[sig]) {
      ++pos;
      ++sig;
      continue;
    }
    // Runs between two skips may be a few bytes short: relocate on the first 8 bytes after it
    // that lie in the signal ahead, within the allowed skip.
    const size_t probe8 = 8, maxShort = 16;
    auto again = signal.end();
    size_t k = 0;
    for (; k <= maxShort && pos + k + probe8 <= got.size(); ++k) {
      const auto windowEnd = signal.begin() + std::min(signal.size(), sig + maxSkip + k + probe8);
      again = std::search(signal.begin() + sig, windowEnd, got.begin() + pos + k,
                          got.begin() + pos + k + probe8);
      if (again != windowEnd) break;
      again = signal.end();
    }
    if (pos + probe8 > got.size()) break;  // the last few bytes
    if (again == signal.end()) {
      std::string seen;
      for (size_t i = pos; i < pos + probe8; ++i) seen += " " + std::to_string(got[i]);
      p.ok = false;
      p.problem = "recorded byte " + std::to_string(pos) + " (" + seen + " ) does not follow signal byte " +
                  std::to_string(sig) + " within " + std::to_string(maxSkip) +
                  " bytes: lost, doubled or reordered sound";
      return p;
    }
    pos += k;
    const size_t skip = size_t(again - signal.begin()) - sig;
    p.unplaced += k;
    p.skipped += skip;
    p.largestSkip = std::max(p.largestSkip, skip);
    sig += skip;
  }
  return p;
}

}  // namespace soundtest
