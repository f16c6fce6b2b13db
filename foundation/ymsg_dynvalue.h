// YMsgDynValueC: a tagged value of the record encoding, so that a reader can decode it without
// knowing its type in advance.
//
//   offset 0  u16  total length = 4 + the inner encoding's length, high byte first
//   offset 2  u8   type id of the inner element
//   offset 3  u8   flag, carried unchanged
//   offset 4       the inner element's own encoding
//
// A setter wraps a value into an inner element of a fitting type; a getter decodes the carried
// bytes into a fresh element of the carried type. The inner element lives until the next getter
// or setter, and so do the text and data pointers the getters answer.
#pragma once

#include "ydata.h"
#include "ymsg.h"

class YMsgDynValueC : public YMsgClass {
public:
  enum { kHeaderSize = 4, kMaxInnerLength = YMSG_MAX_LENGTH - kHeaderSize };

  YMsgDynValueC();
  YMsgDynValueC(const YMsgDynValueC& other);
  YMsgDynValueC& operator=(const YMsgDynValueC&) = delete;
  ~YMsgDynValueC() override;

  // Rejects a total length below the header's own 4 bytes (GetMissing() -1).
  int Decode(const uint8_t* bytes, int length) override;
  // The whole encoding (header and inner element); null while nothing is carried.
  uint8_t* Message() override;
  uint16_t GetLength() const override;
  YMsgType GetType() const override { return YMSG_TYPE_DYNVALUE; }

  YMsgDynValueC& CopyFrom(const YMsgDynValueC& source);

  // Each answers 1 when the value is carried; 0 when it would not fit the 16-bit total length
  // (the carried value stays) or memory runs out.
  int SetString(const char* text, uint8_t flag);
  int SetInt(uint32_t value, uint8_t flag);
  int SetBytes(const YDataC& data, uint8_t flag);

  // 0 unless an integer type is carried and decodes.
  uint32_t GetInt();
  // Null unless a text type is carried and decodes.
  const char* GetString();
  // The data of an array type (the pointer belongs to the inner element); 0 otherwise.
  int ToBuffer(uint8_t** data, int* size);
  YDataC ToBuffer();
  bool IsInt() const;
  bool IsString() const;
  bool IsBytes() const;
  YMsgClass* ClearInner();

  // Encodes element behind a header with flag; false when it cannot (too long, no memory).
  bool Wrap(YMsgClass* element, uint8_t flag);
  // Decodes the carried bytes into element when its type is the carried type.
  bool Unwrap(YMsgClass* element);

  uint8_t InnerType() const { return m_header[2]; }
  uint8_t Flag() const { return m_header[3]; }

private:
  // Holds the inner element when it wraps; deletes it otherwise.
  int Carry(YMsgClass* element, uint8_t flag);
  // A fresh element of the carried type, unwrapped; null when none fits or the decode fails.
  YMsgClass* UnwrapCarried();
  // Makes the value buffer at least n bytes; on failure nothing is carried any more.
  bool Reserve(int n);
  void Empty();

  const int m_headerSize;
  uint8_t m_header[kHeaderSize];
  uint8_t* m_value;
  int m_total;
  int m_valueCapacity;
  YMsgClass* m_inner;
};
