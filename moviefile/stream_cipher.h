// Byte-stream cipher of the movie file library. StreamCipher enciphers one byte at a time with a
// 16-byte running state that every plain byte updates, so a stream gives the same cipher bytes
// however it is cut into calls, and is deciphered from its start in one pass.
#pragma once

#include <cstdint>
#include <cstdio>

class CipherBase {
public:
  virtual ~CipherBase() {}
  // The kind stored in the container header.
  virtual int Kind() const = 0;
  // Both answer the number of bytes produced into out; flags is reserved.
  virtual unsigned Encrypt(const uint8_t* in, unsigned inLength, uint8_t* out, unsigned outLength,
                           int flags) = 0;
  virtual unsigned Decrypt(const uint8_t* in, unsigned inLength, uint8_t* out, unsigned outLength,
                           int flags) = 0;
  // Returns the running state to the keyed state.
  virtual bool ResetState() = 0;
  virtual unsigned EncryptedSize(unsigned n) const = 0;
  virtual unsigned DecryptedSize(unsigned n) const = 0;
  // A new cipher with the same key at its keyed state, owned by the caller; null without memory.
  virtual CipherBase* Clone() const = 0;
  // A new cipher that goes on from this one's running state: the point a writer can go back to.
  // Owned by the caller; null without memory.
  virtual CipherBase* Snapshot() const = 0;
};

class StreamCipher : public CipherBase {
public:
  enum { kKind = 1, kStateSize = 16 };

  // Without key bytes both states are zero until SetState gives them.
  StreamCipher();
  StreamCipher(const uint8_t* key, unsigned keyLength);
  // Copies the key only: the copy starts at the keyed state.
  StreamCipher(const StreamCipher& other);
  StreamCipher& operator=(const StreamCipher&) = delete;

  int Kind() const override { return kKind; }
  unsigned Encrypt(const uint8_t* in, unsigned inLength, uint8_t* out, unsigned outLength,
                   int flags) override;
  unsigned Decrypt(const uint8_t* in, unsigned inLength, uint8_t* out, unsigned outLength,
                   int flags) override;
  bool ResetState() override;
  unsigned EncryptedSize(unsigned n) const override { return n; }
  unsigned DecryptedSize(unsigned n) const override { return n; }
  CipherBase* Clone() const override;
  CipherBase* Snapshot() const override;

  // Sets the keyed state directly (no MD5) and resets to it; false unless 16 bytes are given.
  bool SetState(const uint8_t* bytes, int length);
  // Copies the running state; false when *length is below 16.
  bool GetState(uint8_t* out, int* length) const;

  // The cipher on a bare running state.
  static uint8_t KeystreamByte(const uint8_t state[16], uint8_t b);
  static void UpdateState(uint8_t state[16], uint8_t plain);
  static uint8_t EncryptByte(uint8_t state[16], uint8_t plain);
  static uint8_t DecryptByte(uint8_t state[16], uint8_t c);
  static void EncryptBuffer(uint8_t state[16], uint8_t* bytes, unsigned n);
  static void DecryptBuffer(uint8_t state[16], uint8_t* bytes, unsigned n);
  static void EncryptFile(uint8_t state[16], FILE* in, FILE* out);
  static void DecryptFile(uint8_t state[16], FILE* in, FILE* out);
  static void KeyFromBytes(const uint8_t* bytes, unsigned n, uint8_t out[16]);
  static void KeyFromText(const char* text, uint8_t out[16]);

private:
  uint8_t m_keyedState[kStateSize];
  uint8_t m_runningState[kStateSize];
};
