/*
 * Stores bytes in a malloc block with a start and an end mark around the valid ones. Assign, which
 * the copying constructors and operator= share, always builds a new block, while SetData and
 * Append reuse the old one if it is large enough and Drop moves only the marks. The XOR and hex
 * functions build on these. A failed malloc raises no exception: it leaves the value empty or
 * unchanged, so Size is what tells.
 */
#include "ydata.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

YDataC::YDataC() : m_data(nullptr), m_capacity(0), m_end(0), m_start(0) {}

// Delegating to the default constructor comes first because Assign frees m_data, which must be
// null by then.
YDataC::YDataC(const void* bytes, int size) : YDataC() { Assign(bytes, size); }

YDataC::YDataC(const YDataC& other) : YDataC() { Assign(other.Data(), other.Size()); }

YDataC::YDataC(const YStringC& text) : YDataC() { Assign(text.Text(), text.Length()); }

YDataC::~YDataC() { Free(); }

void YDataC::Free() {
  free(m_data);
  m_data = nullptr;
  m_capacity = m_end = m_start = 0;
}

void YDataC::Assign(const void* bytes, int size) {
  if (size <= 0) {
    Free();
    return;
  }
  // Copy before freeing: bytes may lie inside the old block.
  char* block = static_cast<char*>(malloc(static_cast<size_t>(size)));
  if (block && bytes) memcpy(block, bytes, static_cast<size_t>(size));
  Free();
  // When malloc fails the old content is gone too, and Free has left all marks at 0.
  if (!block) return;
  m_data = block;
  m_capacity = m_end = size;
}

void YDataC::SetData(const void* bytes, int size) {
  if (size < 0) size = 0;
  // A size of 0 keeps an existing block for later use, whereas Assign would free it.
  if (m_data && m_capacity >= size) {
    // The source may overlap the valid bytes.
    if (bytes && size > 0) memmove(m_data, bytes, static_cast<size_t>(size));
    m_end = size;
    m_start = 0;
    return;
  }
  Assign(bytes, size);
}

YDataC& YDataC::operator=(const YDataC& other) {
  // Assigning a buffer to itself would need a second block, and failing to get one would empty it.
  if (this != &other) Assign(other.Data(), other.Size());
  return *this;
}

void YDataC::Append(const YDataC& other) {
  const int size = Size();
  const int extra = other.Size();
  if (extra == 0) return;
  // Summed in 64 bits, since two int sizes can exceed the int range; such an append leaves the
  // buffer as it was.
  const int64_t total = static_cast<int64_t>(size) + extra;
  if (total > INT32_MAX) return;
  const int n = static_cast<int>(total);
  // The capacity includes the gap in front. With capacity 10, start 4 and end 9, appending 4 bytes
  // fits (5 + 4 = 9), but only after the 5 valid bytes have moved to the front.
  if (n <= m_capacity) {
    memmove(m_data, m_data + m_start, static_cast<size_t>(size));
    m_start = 0;
    m_end = size;
    // Appending the buffer to itself: its bytes are now at the front.
    const char* from = &other == this ? m_data : other.Data();
    memcpy(m_data + size, from, static_cast<size_t>(extra));
    m_end = n;
    return;
  }
  char* block = static_cast<char*>(malloc(static_cast<size_t>(n)));
  if (!block) return;
  if (size > 0) memcpy(block, m_data + m_start, static_cast<size_t>(size));
  // Must precede the free below, because other may be this very buffer.
  memcpy(block + size, other.Data(), static_cast<size_t>(extra));
  free(m_data);
  m_data = block;
  m_capacity = m_end = n;
  m_start = 0;
}

void YDataC::Drop(int n) {
  // Widened to 64 bits because negating the smallest int would overflow. From marks 0 and 5,
  // Drop(2) gives 0 and 3, then Drop(-2) gives 2 and 3, one byte left.
  int64_t start = m_start;
  int64_t end = m_end;
  if (n > 0)
    end -= n;
  else
    start -= static_cast<int64_t>(n);
  if (end <= start) {
    m_start = m_end = 0;
    return;
  }
  m_start = static_cast<int>(start);
  m_end = static_cast<int>(end);
}

bool YDataC::operator==(const YDataC& other) const {
  const int n = Size();
  if (n != other.Size()) return false;
  return n == 0 || memcmp(Data(), other.Data(), static_cast<size_t>(n)) == 0;
}

char YDataC::At(unsigned i) const {
  // A negative index turns into a huge unsigned value and so also answers 0.
  if (i >= static_cast<unsigned>(Size())) return 0;
  return m_data[m_start + static_cast<int>(i)];
}

char* YDataC::Data() { return Size() > 0 ? m_data + m_start : nullptr; }

const char* YDataC::Data() const { return Size() > 0 ? m_data + m_start : nullptr; }

void YDataC::XorInPlace(const YDataC& key) {
  const int n = Size();
  const int k = key.Size();
  if (n == 0 || k == 0) return;
  // Take the key first: it may be this very buffer.
  const YDataC keyCopy(key);
  char* bytes = Data();
  const char* keyBytes = keyCopy.Data();
  // The key is not empty here, so null means its copy could not be had; the bytes then stay
  // unchanged.
  if (!keyBytes) return;
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(bytes[i] ^ keyBytes[i % k]);
}

YDataC YDataC::XorWith(const YDataC& key) const {
  YDataC out(*this);
  out.XorInPlace(key);
  return out;
}

YStringC YDataC::BytesToHex(const void* bytes, unsigned n) {
  static const char kDigits[] = "0123456789ABCDEF";
  YStringC out;
  // The limit keeps 2 * n at 2147483644 or less, within int.
  if (!bytes || n == 0 || n > INT32_MAX / 2 - 1) return out;
  if (!out.ReserveEmpty(static_cast<int>(2 * n))) return out;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (unsigned i = 0; i < n; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 0xF];
  }
  return out;
}

YStringC YDataC::ToHex() const { return BytesToHex(Data(), static_cast<unsigned>(Size())); }

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool YDataC::FromHex(YDataC* out, const char* text) {
  if (!out || !text) return false;
  const size_t length = strlen(text);
  if (length % 2 != 0 || length / 2 > INT32_MAX) return false;
  const int n = static_cast<int>(length / 2);
  // Null bytes with a size give an unfilled block to decode into. Working in a local keeps out
  // untouched when a later digit is bad.
  YDataC bytes(nullptr, n);
  if (n > 0 && bytes.Size() != n) return false;
  for (int i = 0; i < n; ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.m_data[i] = static_cast<char>(high * 16 + low);
  }
  *out = bytes;
  return true;
}

// a is taken by value, so the left operand is not modified; if Append fails, the result is just
// that copy.
YDataC operator+(YDataC a, const YDataC& b) {
  a.Append(b);
  return a;
}
