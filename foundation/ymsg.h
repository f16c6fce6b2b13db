// The record encoding: every record of the movie file is a tree of elements. An element holds
// one value, knows its type id and encoded length, encodes itself into a buffer of its own and
// decodes itself from bytes that may be incomplete, reporting how many are still missing.
//
// The encoding has no alignment, no padding and (apart from the dynamic value's header) no type
// information. Multi-byte values are in network order (most significant byte first) unless the
// element says little-endian. Lengths are 16 bits: one element encodes to at most 65,535 bytes,
// and anything longer is refused rather than wrapped.
//
// This header: the base YMsgClass, the unsigned scalars and the texts with a 16-bit length prefix.
// ymsg_array.h adds the byte arrays and the NUL-terminated text, ymsg_struct.h the structure,
// ymsg_dynvalue.h the tagged dynamic value.
#pragma once

#include <cstdint>

#include "ystring.h"

typedef int YMsgType;

enum : YMsgType {
  YMSG_TYPE_DYNVALUE = 2,
  YMSG_TYPE_STRUCT = 3,
  YMSG_TYPE_ARRAY_LE = 4,
  YMSG_TYPE_SMALL_ARRAY = 5,
  YMSG_TYPE_ARRAY = 6,  // also YMsgArrayWithLenClass
  YMSG_TYPE_CSTRING = 7,
  YMSG_TYPE_STRING_LE = 8,
  YMSG_TYPE_STRING = 9,
  YMSG_TYPE_U32_LE = 10,
  YMSG_TYPE_U32 = 11,
  YMSG_TYPE_U16_LE = 12,
  YMSG_TYPE_U16 = 13,
  YMSG_TYPE_U8 = 14,
};

enum {
  YMSG_NETWORK_ORDER = 0,
  YMSG_LITTLE_ENDIAN = 1,
  YMSG_MAX_LENGTH = 65535,  // GetLength is 16 bits wide
};

uint16_t Swap16(uint16_t v);
uint32_t Swap32(uint32_t v);

class YMsgClass {
public:
  explicit YMsgClass(int byteOrder);
  virtual ~YMsgClass();
  YMsgClass(const YMsgClass&) = delete;
  YMsgClass& operator=(const YMsgClass&) = delete;

  // Reads the element from bytes; length is the number available. A negative length means the
  // caller does not know it: the element then reads what its encoding needs unchecked, so only
  // callers that hold a complete encoding in memory may pass one. With length >= 0 and too few
  // bytes: answer 0, GetMissing() = bytes still needed, value unchanged. Malformed or unusable
  // input: answer 0 with GetMissing() = -1.
  virtual int Decode(const uint8_t* bytes, int length) = 0;
  // Encodes the value into the element's own buffer (valid until the next Message); null when
  // no buffer could be had or the value does not fit the 16-bit length.
  virtual uint8_t* Message() = 0;
  virtual uint16_t GetLength() const = 0;
  virtual YMsgType GetType() const = 0;
  virtual int GetMissing() const;
  // The encoding as lower-case hex pairs separated by blanks.
  virtual YStringC ToString();
  // Host value to and from the element's byte order: the answer's bytes in memory are the
  // element-order bytes. An order other than 0 or 1 answers 0.
  virtual uint32_t Hton32(uint32_t v) const;
  virtual uint16_t Hton16(uint16_t v) const;
  virtual uint8_t Hton8(uint8_t v) const;
  virtual uint32_t Ntoh32(uint32_t v) const;
  virtual uint16_t Ntoh16(uint16_t v) const;
  virtual uint8_t Ntoh8(uint8_t v) const;

  // Makes the encode buffer at least GetLength() bytes (it never shrinks); 1 when it has room.
  int AllocBuffer();
  int FreeBuffer();
  int ByteOrder() const { return m_byteOrder; }

protected:
  // Reads 16 and 32 bits in the element's order from unaligned bytes, and writes them.
  uint16_t Load16(const uint8_t* p) const;
  uint32_t Load32(const uint8_t* p) const;
  void Store16(uint8_t* p, uint16_t v) const;
  void Store32(uint8_t* p, uint32_t v) const;

  uint8_t* m_buffer;
  int m_capacity;
  int m_byteOrder;
  int m_missing;
};

class YMsgU8Class : public YMsgClass {
public:
  YMsgU8Class() : YMsgClass(YMSG_NETWORK_ORDER), value(0) {}
  int Decode(const uint8_t* bytes, int length) override;
  uint8_t* Message() override;
  uint16_t GetLength() const override { return 1; }
  YMsgType GetType() const override { return YMSG_TYPE_U8; }
  void Set(uint8_t v) { value = v; }
  YMsgU8Class& operator=(uint8_t v) {
    value = v;
    return *this;
  }

  uint8_t value;
};

class YMsgU16Class : public YMsgClass {
public:
  explicit YMsgU16Class(int byteOrder = YMSG_NETWORK_ORDER) : YMsgClass(byteOrder), value(0) {}
  int Decode(const uint8_t* bytes, int length) override;
  uint8_t* Message() override;
  uint16_t GetLength() const override { return 2; }
  YMsgType GetType() const override { return YMSG_TYPE_U16; }
  void Set(uint16_t v) { value = v; }

  uint16_t value;
};

class YMsgU16LEClass : public YMsgU16Class {
public:
  YMsgU16LEClass() : YMsgU16Class(YMSG_LITTLE_ENDIAN) {}
  YMsgType GetType() const override { return YMSG_TYPE_U16_LE; }
  YMsgU16LEClass& operator=(uint16_t v) {
    value = v;
    return *this;
  }
};

class YMsgU32Class : public YMsgClass {
public:
  YMsgU32Class() : YMsgU32Class(YMSG_NETWORK_ORDER) {}
  int Decode(const uint8_t* bytes, int length) override;
  uint8_t* Message() override;
  uint16_t GetLength() const override { return 4; }
  YMsgType GetType() const override { return YMSG_TYPE_U32; }
  void Set(uint32_t v) { value = v; }

  uint32_t value;

protected:
  explicit YMsgU32Class(int byteOrder) : YMsgClass(byteOrder), value(0) {}
};

class YMsgU32LEClass : public YMsgU32Class {
public:
  YMsgU32LEClass() : YMsgU32Class(YMSG_LITTLE_ENDIAN) {}
  YMsgType GetType() const override { return YMSG_TYPE_U32_LE; }
};

// A text behind a 16-bit character count; at most 65,533 characters fit.
class YMsgStringClass : public YMsgClass {
public:
  YMsgStringClass() : YMsgStringClass(YMSG_NETWORK_ORDER) {}
  int Decode(const uint8_t* bytes, int length) override;
  uint8_t* Message() override;
  uint16_t GetLength() const override;
  YMsgType GetType() const override { return YMSG_TYPE_STRING; }
  // 1 when the text was taken; 0 (text unchanged) when it is too long to encode. Null is empty.
  int Assign(const char* text);
  int Assign(const YStringC& text);

  YStringC text;

  enum { kMaxChars = YMSG_MAX_LENGTH - 2 };

protected:
  explicit YMsgStringClass(int byteOrder) : YMsgClass(byteOrder) {}
};

class YMsgStringLEClass : public YMsgStringClass {
public:
  YMsgStringLEClass() : YMsgStringClass(YMSG_LITTLE_ENDIAN) {}
  YMsgType GetType() const override { return YMSG_TYPE_STRING_LE; }
};
