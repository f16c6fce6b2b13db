/*
 * Enciphers and deciphers byte by byte: a byte is XORed with the fold of a 16-byte state, and the
 * plain byte then changes that state through a table, so both directions pass through the same
 * states. An object holds the keyed state, where a stream starts, and one running state, which
 * Encrypt and Decrypt both advance. To decipher what the same object enciphered from its start,
 * call ResetState in between. The static functions work on a state the caller holds.
 */
#include "stream_cipher.h"

#include "format_constants.h"
#include "md5.h"

#include <cstring>
#include <new>

StreamCipher::StreamCipher() {
  memset(m_keyedState, 0, sizeof m_keyedState);
  memset(m_runningState, 0, sizeof m_runningState);
}

StreamCipher::StreamCipher(const uint8_t* key, unsigned keyLength) {
  KeyFromBytes(key, keyLength, m_keyedState);
  memcpy(m_runningState, m_keyedState, kStateSize);
}

StreamCipher::StreamCipher(const StreamCipher& other) : CipherBase() {
  memcpy(m_keyedState, other.m_keyedState, kStateSize);
  memcpy(m_runningState, m_keyedState, kStateSize);
}

unsigned StreamCipher::Encrypt(const uint8_t* in, unsigned inLength, uint8_t* out,
                               unsigned outLength, int /*flags*/) {
  // Bytes beyond the smaller length are not taken and do not advance the state, so the caller can
  // go on from the returned count.
  const unsigned n = inLength < outLength ? inLength : outLength;
  if (n == 0) return 0;
  // memmove lets in and out overlap or be the same buffer; the ciphering then happens in out.
  memmove(out, in, n);
  EncryptBuffer(m_runningState, out, n);
  return n;
}

unsigned StreamCipher::Decrypt(const uint8_t* in, unsigned inLength, uint8_t* out,
                               unsigned outLength, int /*flags*/) {
  const unsigned n = inLength < outLength ? inLength : outLength;
  if (n == 0) return 0;
  memmove(out, in, n);
  DecryptBuffer(m_runningState, out, n);
  return n;
}

bool StreamCipher::ResetState() {
  memcpy(m_runningState, m_keyedState, kStateSize);
  return true;
}

CipherBase* StreamCipher::Clone() const { return new (std::nothrow) StreamCipher(*this); }

CipherBase* StreamCipher::Snapshot() const {
  StreamCipher* copy = new (std::nothrow) StreamCipher(*this);
  // The copy constructor left the copy at the keyed state, so the running state is copied
  // afterwards. ResetState on the copy still goes back to the keyed state.
  if (copy) memcpy(copy->m_runningState, m_runningState, kStateSize);
  return copy;
}

bool StreamCipher::SetState(const uint8_t* bytes, int length) {
  // Any other length would leave the states as they were: say so instead of answering true.
  if (!bytes || length != kStateSize) return false;
  memcpy(m_keyedState, bytes, kStateSize);
  return ResetState();
}

bool StreamCipher::GetState(uint8_t* out, int* length) const {
  if (!out || !length || *length < kStateSize) return false;
  memcpy(out, m_runningState, kStateSize);
  *length = kStateSize;
  return true;
}

uint8_t StreamCipher::KeystreamByte(const uint8_t state[16], uint8_t b) {
  // XOR undoes itself, so one function serves both directions: if the state folds to 0x3C, 0x41
  // becomes 0x7D and 0x7D becomes 0x41 again.
  for (int i = 0; i < kStateSize; ++i) b ^= state[i];
  return b;
}

// Sixteen steps, one per position. Each mixes the plain byte, the old value, the step number and
// the position before it (for the first, the last position's value before the update) through
// the table, then stirs two positions mirrored around the middle, chosen by the new value; the
// first of them also takes a byte from a cursor walking from the back.
void StreamCipher::UpdateState(uint8_t state[16], uint8_t plain) {
  uint8_t before = state[kStateSize - 1];
  for (int i = 0; i < kStateSize; ++i) {
    const uint8_t old = state[i];
    const uint32_t t1 = kStreamCipherTable[uint8_t(plain + old + i)];
    const uint32_t t2 = kStreamCipherTable[uint8_t(before ^ (t1 >> 24) ^ (i * 17))];
    const uint8_t fresh = uint8_t(old + plain + (t1 >> 8)) ^ uint8_t(t2 >> (8 * (i & 3)));
    state[i] = fresh;

    // The low four bits give 0 to 15, and the mirror 15 - distance is never the same position:
    // 0x2A gives 10 and 5.
    const int distance = fresh & (kStateSize - 1);
    const uint32_t t3 = kStreamCipherTable[fresh];
    state[distance] ^= uint8_t(t3) ^ state[kStateSize - 1 - i];
    state[kStateSize - 1 - distance] ^= uint8_t(t3 >> 16);

    // Read back from the state, since the stirring above may have changed position i after fresh
    // was stored.
    before = state[i];
  }
}

uint8_t StreamCipher::EncryptByte(uint8_t state[16], uint8_t plain) {
  const uint8_t c = KeystreamByte(state, plain);
  UpdateState(state, plain);
  return c;
}

uint8_t StreamCipher::DecryptByte(uint8_t state[16], uint8_t c) {
  const uint8_t plain = KeystreamByte(state, c);
  // The state takes the recovered plain byte, as in EncryptByte. A wrong cipher byte therefore
  // feeds a wrong value into the state and can spoil the bytes after it.
  UpdateState(state, plain);
  return plain;
}

void StreamCipher::EncryptBuffer(uint8_t state[16], uint8_t* bytes, unsigned n) {
  for (unsigned i = 0; i < n; ++i) bytes[i] = EncryptByte(state, bytes[i]);
}

void StreamCipher::DecryptBuffer(uint8_t state[16], uint8_t* bytes, unsigned n) {
  for (unsigned i = 0; i < n; ++i) bytes[i] = DecryptByte(state, bytes[i]);
}

void StreamCipher::EncryptFile(uint8_t state[16], FILE* in, FILE* out) {
  int c;
  while ((c = fgetc(in)) != EOF) fputc(EncryptByte(state, uint8_t(c)), out);
}

void StreamCipher::DecryptFile(uint8_t state[16], FILE* in, FILE* out) {
  int c;
  while ((c = fgetc(in)) != EOF) fputc(DecryptByte(state, uint8_t(c)), out);
}

void StreamCipher::KeyFromBytes(const uint8_t* bytes, unsigned n, uint8_t out[16]) {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, bytes, n);
  Md5Final(out, &context);
}

void StreamCipher::KeyFromText(const char* text, uint8_t out[16]) {
  // A null text counts as no bytes and gives the same key as an empty one.
  KeyFromBytes(reinterpret_cast<const uint8_t*>(text), text ? unsigned(strlen(text)) : 0, out);
}
