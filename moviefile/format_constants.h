// Fixed values of the ".sgm" format. Recorder and player must agree on them and stored files
// depend on them, so they never change. They make integrity checks and a byte scrambling
// deterministic; none of them is a secret and nothing relies on them for protection.
#pragma once

#include <cstdint>

// Prefix of every tag digest, and the key of the cipher that enciphers a tag when the
// container has no cipher of its own.
extern const uint8_t kFilmTagConstant[16];

// Key of the movie header block's digest.
extern const uint8_t kFilmHeaderDigestKey[88];

// Substitution table of the byte-stream cipher's state update.
extern const uint32_t kStreamCipherTable[256];
