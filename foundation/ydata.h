// YDataC: a byte-buffer value with a window of valid bytes, data[start .. end-1]. Dropping bytes
// moves the marks only; assignment and append make the buffer compact again. It carries byte
// arrays through the record encoding and the movie writer. No lock: one owner at a time.
#pragma once

#include "ystring.h"

class YDataC {
public:
  YDataC();
  YDataC(const void* bytes, int size);
  YDataC(const YDataC& other);
  // The text's characters without the NUL.
  explicit YDataC(const YStringC& text);
  ~YDataC();

  // A new compact block of size bytes (uninitialised when bytes is null); empty for size <= 0 or
  // when the block cannot be had. bytes may lie inside this buffer.
  void Assign(const void* bytes, int size);
  // Like Assign, but keeps the block when it is large enough.
  void SetData(const void* bytes, int size);
  YDataC& operator=(const YDataC& other);
  // Unchanged when the grown block cannot be had.
  void Append(const YDataC& other);
  // n > 0 drops n bytes at the end, n < 0 drops -n at the front.
  void Drop(int n);

  bool operator==(const YDataC& other) const;
  bool operator!=(const YDataC& other) const { return !(*this == other); }
  // The valid byte at i, or 0 past the end.
  char At(unsigned i) const;
  // The first valid byte, or null when empty.
  char* Data();
  const char* Data() const;
  int Size() const { return m_end - m_start; }
  int Capacity() const { return m_capacity; }

  // Every byte XOR-ed with the key's bytes in turn, the key repeating; an empty key changes nothing.
  YDataC XorWith(const YDataC& key) const;
  void XorInPlace(const YDataC& key);

  // Upper-case hex, two digits a byte, no separators.
  YStringC ToHex() const;
  static YStringC BytesToHex(const void* bytes, unsigned n);
  // Hex text (either case) to bytes; false, with out untouched, for an odd length or a non-hex
  // character.
  static bool FromHex(YDataC* out, const char* text);

private:
  void Free();

  char* m_data;
  int m_capacity;
  int m_end;
  int m_start;
};

YDataC operator+(YDataC a, const YDataC& b);
