// MD5 message digest (RFC 1321) over a context that the caller starts, feeds and finishes.
// Every digest of the movie file comes from here: the trailer, the tags, the header block's
// keyed digest and the cipher's keying.
#pragma once

#include <cstdint>

struct Md5Context {
  uint32_t state[4];     // chaining values A, B, C, D
  uint32_t bitCount[2];  // bits taken so far, low word first
  uint8_t buffer[64];    // input of the block not yet complete
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const uint8_t* input, unsigned length);
// Writes the 16-byte digest and then clears the whole context.
void Md5Final(uint8_t digest[16], Md5Context* context);
