// Byte arrays of the record encoding, and the NUL-terminated text.
//
//   YMsgArrayClass         type 6  u16 n, high byte first, then n bytes
//   YMsgArrayLEClass       type 4  u16 n, low byte first, then n bytes
//   YMsgSmallArrayClass    type 5  u8 n, then n bytes (n <= 255)
//   YMsgArrayWithLenClass  type 6  u16 (n + 2), high byte first, then n bytes: the field counts
//                                  itself
//   YMsgCStringClass       type 7  the characters, then one NUL
//
// With a 16-bit prefix an array holds at most 65,533 data bytes, so that its encoding fits the
// 16-bit GetLength.
#pragma once

#include "ymsg.h"

// The shared body of the four arrays. The data block is owned (C heap), null while nothing was
// ever stored.
class YMsgByteArrayClass : public YMsgClass {
public:
  ~YMsgByteArrayClass() override;
  int Decode(const uint8_t* bytes, int length) override;
  uint8_t* Message() override;
  uint16_t GetLength() const override;
  // Replaces the data with a copy of size bytes. Size 0 changes nothing and answers 1. Answers 0,
  // keeping the old data, for a size that does not fit, null bytes or a failed allocation.
  virtual int SetData(const uint8_t* bytes, int size);
  // The data block (owned by the element) and the size as the class reports it.
  virtual int GetData(uint8_t** data, int* size);

  int DataSize() const { return m_size; }
  const uint8_t* Data() const { return m_data; }

protected:
  YMsgByteArrayClass(int byteOrder, int prefixWidth, bool fieldCountsItself, int maxSize);
  // Hooks for the debug-log records that some arrays write.
  virtual void TraceDecode(int /*step*/) const {}
  virtual void TraceMessage(bool /*allocated*/) const {}

  // Takes a copy of size bytes (zeroes for null bytes); false, and nothing changed, when no
  // block can be had.
  bool Replace(const uint8_t* bytes, int size);

  uint8_t* m_data;
  int m_size;  // data bytes, without the prefix

private:

  const int m_prefixWidth;
  const bool m_fieldCountsItself;
  const int m_maxSize;
};

class YMsgArrayClass : public YMsgByteArrayClass {
public:
  // size < 1: empty; otherwise size zeroed bytes (at most 65,533).
  explicit YMsgArrayClass(int size = 0);
  YMsgType GetType() const override { return YMSG_TYPE_ARRAY; }

protected:
  void TraceMessage(bool allocated) const override;
};

class YMsgArrayLEClass : public YMsgByteArrayClass {
public:
  YMsgArrayLEClass();
  YMsgType GetType() const override { return YMSG_TYPE_ARRAY_LE; }
};

class YMsgSmallArrayClass : public YMsgByteArrayClass {
public:
  YMsgSmallArrayClass();
  YMsgType GetType() const override { return YMSG_TYPE_SMALL_ARRAY; }
  // The size is taken modulo 256, so 256 bytes store nothing.
  int SetData(const uint8_t* bytes, int size) override;
  using YMsgByteArrayClass::GetData;
  virtual int GetData(uint8_t** data, uint8_t* size);

protected:
  void TraceDecode(int step) const override;
};

// GetData reports the length field (n + 2) as the size; the block it answers holds that many bytes
// (the data and two zero bytes behind it, made on demand for an empty array), so a caller that
// reads the reported size stays inside.
class YMsgArrayWithLenClass : public YMsgByteArrayClass {
public:
  // size <= 0: empty; otherwise size zeroed data bytes (at most 65,533), field size + 2.
  explicit YMsgArrayWithLenClass(int size = 0);
  YMsgType GetType() const override { return YMSG_TYPE_ARRAY; }

protected:
  void TraceMessage(bool allocated) const override;
};

class YMsgCStringClass : public YMsgClass {
public:
  YMsgCStringClass() : YMsgClass(YMSG_NETWORK_ORDER) {}
  int Decode(const uint8_t* bytes, int length) override;
  uint8_t* Message() override;
  uint16_t GetLength() const override;
  YMsgType GetType() const override { return YMSG_TYPE_CSTRING; }
  // 1 when the text was taken; 0 (text unchanged) when it is too long to encode. Null is empty.
  int Assign(const char* text);
  int Assign(const YStringC& text);

  YStringC text;

  enum { kMaxChars = YMSG_MAX_LENGTH - 1 };
};
