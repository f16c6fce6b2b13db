/*
 * Digests input of any length in 64-byte blocks, with all progress kept in the caller's context.
 * Md5Init sets the start values, Md5Update counts the bits and transforms full blocks while the
 * rest waits in the context's buffer, and Md5Final sends padding and the bit count through
 * Md5Update before it writes the state out. The calls must come in that order, and a context needs
 * Md5Init again after Md5Final, which leaves it all zeros.
 */
#include "md5.h"

#include <cstring>

namespace {

// One row per step: the sine-table constant and the message word it adds.
struct Md5Step {
  uint32_t constant;
  uint8_t word;
};

constexpr Md5Step kSteps[64] = {
    // Round 1: words in order.
    {0xd76aa478, 0}, {0xe8c7b756, 1}, {0x242070db, 2}, {0xc1bdceee, 3},
    {0xf57c0faf, 4}, {0x4787c62a, 5}, {0xa8304613, 6}, {0xfd469501, 7},
    {0x698098d8, 8}, {0x8b44f7af, 9}, {0xffff5bb1, 10}, {0x895cd7be, 11},
    {0x6b901122, 12}, {0xfd987193, 13}, {0xa679438e, 14}, {0x49b40821, 15},
    // Round 2: words 1 + 5i.
    {0xf61e2562, 1}, {0xc040b340, 6}, {0x265e5a51, 11}, {0xe9b6c7aa, 0},
    {0xd62f105d, 5}, {0x02441453, 10}, {0xd8a1e681, 15}, {0xe7d3fbc8, 4},
    {0x21e1cde6, 9}, {0xc33707d6, 14}, {0xf4d50d87, 3}, {0x455a14ed, 8},
    {0xa9e3e905, 13}, {0xfcefa3f8, 2}, {0x676f02d9, 7}, {0x8d2a4c8a, 12},
    // Round 3: words 5 + 3i.
    {0xfffa3942, 5}, {0x8771f681, 8}, {0x6d9d6122, 11}, {0xfde5380c, 14},
    {0xa4beea44, 1}, {0x4bdecfa9, 4}, {0xf6bb4b60, 7}, {0xbebfbc70, 10},
    {0x289b7ec6, 13}, {0xeaa127fa, 0}, {0xd4ef3085, 3}, {0x04881d05, 6},
    {0xd9d4d039, 9}, {0xe6db99e5, 12}, {0x1fa27cf8, 15}, {0xc4ac5665, 2},
    // Round 4: words 7i.
    {0xf4292244, 0}, {0x432aff97, 7}, {0xab9423a7, 14}, {0xfc93a039, 5},
    {0x655b59c3, 12}, {0x8f0ccc92, 3}, {0xffeff47d, 10}, {0x85845dd1, 1},
    {0x6fa87e4f, 8}, {0xfe2ce6e0, 15}, {0xa3014314, 6}, {0x4e0811a1, 13},
    {0xf7537e82, 4}, {0xbd3af235, 11}, {0x2ad7d2bb, 2}, {0xeb86d391, 9},
};

constexpr uint8_t kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31: with 0 the right shift would be by 32 bits, which is undefined. The amounts
// in kShifts run from 4 to 23.
inline uint32_t RotateLeft(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// One step: add the round function, the word and the constant, rotate, add the next chaining value.
template <unsigned shift, typename Function>
inline void Step(Function function, uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word,
                 uint32_t constant) {
  a = b + RotateLeft(a + function(b, c, d) + word + constant, shift);
}

// The 16 steps of one round, four at a time so that the shift amounts are constants; the
// chaining values rotate through the argument positions as RFC 1321 writes it.
template <int round, typename Function>
inline void RunRound(Function function, const uint32_t x[16], uint32_t& a, uint32_t& b, uint32_t& c,
                     uint32_t& d) {
  constexpr unsigned s0 = kShifts[round][0], s1 = kShifts[round][1], s2 = kShifts[round][2],
                     s3 = kShifts[round][3];
  for (int i = round * 16; i < round * 16 + 16; i += 4) {
    // The value just updated moves into the b position of the next call. After four steps the
    // names are back in their first places, so the loop needs no swapping.
    Step<s0>(function, a, b, c, d, x[kSteps[i].word], kSteps[i].constant);
    Step<s1>(function, d, a, b, c, x[kSteps[i + 1].word], kSteps[i + 1].constant);
    Step<s2>(function, c, d, a, b, x[kSteps[i + 2].word], kSteps[i + 2].constant);
    Step<s3>(function, b, c, d, a, x[kSteps[i + 3].word], kSteps[i + 3].constant);
  }
}

uint32_t LoadLittleEndian(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLittleEndian(uint32_t v, uint8_t* p) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(block + 4 * i);

  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  // One loop per round, so that each round's function is inlined.
  RunRound<0>(F, x, a, b, c, d);
  RunRound<1>(G, x, a, b, c, d);
  RunRound<2>(H, x, a, b, c, d);
  RunRound<3>(I, x, a, b, c, d);
  // The rounds' result is added to the state the block started from, so the rounds must work on
  // copies.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void Md5Init(Md5Context* context) {
  context->bitCount[0] = context->bitCount[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void Md5Update(Md5Context* context, const uint8_t* input, unsigned length) {
  // Bytes already waiting in the buffer: after 70 bytes the count is 560 bits, and 70 & 63 gives
  // 6.
  unsigned index = (context->bitCount[0] >> 3) & 0x3F;

  const uint32_t addBits = uint32_t(length) << 3;
  context->bitCount[0] += addBits;
  // A sum smaller than what was added means that the low word wrapped, so one is carried. The next
  // line adds the top three bits that the shift by 3 dropped.
  if (context->bitCount[0] < addBits) ++context->bitCount[1];
  context->bitCount[1] += uint32_t(length) >> 29;

  const unsigned room = 64 - index;
  unsigned i = 0;
  if (length >= room) {
    memcpy(context->buffer + index, input, room);
    Md5Transform(context->state, context->buffer);
    // With 6 bytes waiting and 200 given, 58 complete the buffer, the blocks at 58 and 122 are
    // read straight from the input, and the 14 bytes from 186 on are kept.
    for (i = room; i + 63 < length; i += 64) Md5Transform(context->state, input + i);
    index = 0;
  }
  // Skipped when nothing is left, so a null input with length 0 never reaches memcpy.
  if (length > i) memcpy(context->buffer + index, input + i, length - i);
}

void Md5Final(uint8_t digest[16], Md5Context* context) {
  uint8_t bits[8];
  // Taken before the padding, because Md5Update counts the padding bytes too.
  StoreLittleEndian(context->bitCount[0], bits);
  StoreLittleEndian(context->bitCount[1], bits + 4);

  static const uint8_t kPad[64] = {0x80};
  const unsigned index = (context->bitCount[0] >> 3) & 0x3F;
  // Pads to 56 bytes modulo 64, leaving room for the 8 count bytes. An index of 55 gives 1 byte
  // and 56 gives 64, so the 0x80 always goes in and kPad is long enough.
  const unsigned padLength = index < 56 ? 56 - index : 120 - index;
  Md5Update(context, kPad, padLength);
  Md5Update(context, bits, 8);

  for (int i = 0; i < 4; ++i) StoreLittleEndian(context->state[i], digest + 4 * i);
  memset(context, 0, sizeof *context);
}
