/*
 * Encodes and decodes unsigned scalars and length-prefixed texts, on top of a base class that owns
 * the encode buffer and the byte order. Message sizes the buffer through AllocBuffer, which asks
 * the element's own GetLength, and then writes the value in element order. Decode goes the other
 * way: it checks the available length first, then either takes the value and answers 1, or records
 * in m_missing what is lacking and answers 0. A successful Decode leaves m_missing as it was, so
 * the count means something only after a 0.
 */
#include "ymsg.h"

#include <cstdlib>
#include <cstring>

#include "ymsg_log.h"

// The shift to the left is done in int, and the cast drops what passes bit 15: 0x1234 gives
// 0x3412.
uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

uint32_t Swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

namespace {

// The value whose bytes in host memory are v's bytes in the given order. Built from shifts and a
// byte copy, so it holds on hosts of either byte order; applied twice it gives v back.
uint16_t Order16(uint16_t v, bool mostSignificantFirst) {
  uint8_t b[2];
  if (mostSignificantFirst) {
    b[0] = static_cast<uint8_t>(v >> 8);
    b[1] = static_cast<uint8_t>(v);
  } else {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
  }
  uint16_t r;
  memcpy(&r, b, sizeof r);
  return r;
}

uint32_t Order32(uint32_t v, bool mostSignificantFirst) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) {
    // For 0x01020304 the shifts 24, 16, 8, 0 store the bytes 01 02 03 04; the shifts 0, 8, 16, 24
    // store 04 03 02 01.
    const int shift = mostSignificantFirst ? 24 - 8 * i : 8 * i;
    b[i] = static_cast<uint8_t>(v >> shift);
  }
  uint32_t r;
  memcpy(&r, b, sizeof r);
  return r;
}

const char kHexDigits[] = "0123456789abcdef";

}  // namespace

// ---- YMsgClass ----

YMsgClass::YMsgClass(int byteOrder)
    : m_buffer(nullptr), m_capacity(0), m_byteOrder(byteOrder), m_missing(-1) {}

YMsgClass::~YMsgClass() { FreeBuffer(); }

int YMsgClass::GetMissing() const { return m_missing; }

// Encodes the element anew through Message, so it replaces the contents of the encode buffer. The
// bytes 0x0A 0xFF give "0a ff"; a failed encoding or reservation gives an empty text.
YStringC YMsgClass::ToString() {
  YStringC out;
  const uint8_t* bytes = Message();
  const int n = GetLength();
  if (!bytes || n == 0 || !out.ReserveEmpty(3 * n)) return out;
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += ' ';
    out += kHexDigits[bytes[i] >> 4];
    out += kHexDigits[bytes[i] & 0xF];
  }
  return out;
}

uint32_t YMsgClass::Hton32(uint32_t v) const {
  if (m_byteOrder == YMSG_NETWORK_ORDER) return Order32(v, true);
  if (m_byteOrder == YMSG_LITTLE_ENDIAN) return Order32(v, false);
  return 0;
}

uint16_t YMsgClass::Hton16(uint16_t v) const {
  if (m_byteOrder == YMSG_NETWORK_ORDER) return Order16(v, true);
  if (m_byteOrder == YMSG_LITTLE_ENDIAN) return Order16(v, false);
  return 0;
}

uint8_t YMsgClass::Hton8(uint8_t v) const { return v; }

// Reordering bytes is its own inverse.
uint32_t YMsgClass::Ntoh32(uint32_t v) const { return Hton32(v); }
uint16_t YMsgClass::Ntoh16(uint16_t v) const { return Hton16(v); }
uint8_t YMsgClass::Ntoh8(uint8_t v) const { return v; }

// An old buffer that is too small is freed before the new one is requested, so its contents are
// lost and pointers from an earlier Message become invalid. After a failed allocation buffer and
// capacity are both zero, which is why the Message methods can simply return m_buffer.
int YMsgClass::AllocBuffer() {
  const int n = GetLength();
  if (m_capacity < n) {
    FreeBuffer();
    m_buffer = static_cast<uint8_t*>(malloc(static_cast<size_t>(n)));
    if (m_buffer) m_capacity = n;
  }
  return m_capacity > 0 ? 1 : 0;
}

// Pointer and capacity are reset together, so a repeated call does no harm and the next
// AllocBuffer allocates again.
int YMsgClass::FreeBuffer() {
  free(m_buffer);
  m_buffer = nullptr;
  m_capacity = 0;
  return 0;
}

uint16_t YMsgClass::Load16(const uint8_t* p) const {
  uint16_t raw;
  memcpy(&raw, p, sizeof raw);
  return Ntoh16(raw);
}

uint32_t YMsgClass::Load32(const uint8_t* p) const {
  uint32_t raw;
  memcpy(&raw, p, sizeof raw);
  return Ntoh32(raw);
}

void YMsgClass::Store16(uint8_t* p, uint16_t v) const {
  const uint16_t raw = Hton16(v);
  memcpy(p, &raw, sizeof raw);
}

void YMsgClass::Store32(uint8_t* p, uint32_t v) const {
  const uint32_t raw = Hton32(v);
  memcpy(p, &raw, sizeof raw);
}

// ---- scalars ----

int YMsgU8Class::Decode(const uint8_t* bytes, int length) {
  if (length == 0) {
    m_missing = 1;
    return 0;
  }
  value = Ntoh8(bytes[0]);
  return 1;
}

uint8_t* YMsgU8Class::Message() {
  if (AllocBuffer()) m_buffer[0] = Hton8(value);
  return m_buffer;
}

int YMsgU16Class::Decode(const uint8_t* bytes, int length) {
  // A negative length skips this test. One available byte gives a missing count of 1.
  if (length >= 0 && length < 2) {
    m_missing = 2 - length;
    return 0;
  }
  value = Load16(bytes);
  return 1;
}

uint8_t* YMsgU16Class::Message() {
  if (AllocBuffer()) Store16(m_buffer, value);
  return m_buffer;
}

int YMsgU32Class::Decode(const uint8_t* bytes, int length) {
  if (length >= 0 && length < 4) {
    m_missing = 4 - length;
    return 0;
  }
  value = Load32(bytes);
  return 1;
}

uint8_t* YMsgU32Class::Message() {
  if (AllocBuffer()) Store32(m_buffer, value);
  return m_buffer;
}

// ---- texts with a 16-bit prefix ----

uint16_t YMsgStringClass::GetLength() const {
  // Fits 16 bits only up to kMaxChars: 65,533 characters give 65,535, while one more would wrap to
  // 0.
  return static_cast<uint16_t>(text.Length() + 2);
}

int YMsgStringClass::Assign(const char* newText) {
  if (newText && strlen(newText) > static_cast<size_t>(kMaxChars)) return 0;
  text = newText;
  return 1;
}

int YMsgStringClass::Assign(const YStringC& newText) {
  if (newText.Length() > kMaxChars) return 0;
  text = newText;
  return 1;
}

int YMsgStringClass::Decode(const uint8_t* bytes, int length) {
  // Until the prefix is complete only its own bytes are asked for, so a caller feeding bytes by
  // the missing count may need a second round for the text.
  if (length >= 0 && length < 2) {
    m_missing = 2 - length;
    return 0;
  }
  const int n = Load16(bytes);
  if (n > kMaxChars) {  // its length would not fit the 16-bit GetLength
    m_missing = -1;
    return 0;
  }
  if (length >= 0 && length - 2 < n) {
    // For "hi" in network order, 00 02 68 69, three available bytes give n = 2 and a missing count
    // of 2 + 2 - 3 = 1.
    m_missing = n + 2 - length;
    return 0;
  }
  // The bytes need not be terminated: copy them behind a NUL of our own. A NUL among them ends
  // the text there.
  char* copy = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
  if (!copy) {
    // More bytes cannot cure a failed allocation, so this is reported like malformed input.
    m_missing = -1;
    return 0;
  }
  memcpy(copy, bytes + 2, static_cast<size_t>(n));
  copy[n] = '\0';
  text = copy;
  free(copy);
  return 1;
}

uint8_t* YMsgStringClass::Message() {
  const int n = text.Length();
  // The text field is public: a text set past the limit is refused here, not wrapped.
  if (n > kMaxChars) return nullptr;
  // Must follow the limit test, since AllocBuffer relies on GetLength, and a wrapped length would
  // give a buffer too small for the copy.
  if (!AllocBuffer()) return m_buffer;
  Store16(m_buffer, static_cast<uint16_t>(n));
  // The terminator is not encoded; the count in front marks the end.
  memcpy(m_buffer + 2, text.Text(), static_cast<size_t>(n));
  return m_buffer;
}
