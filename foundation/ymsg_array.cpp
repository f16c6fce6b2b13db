#include "ymsg_array.h"

#include <cstdlib>
#include <cstring>

#include "ymsg_log.h"

namespace {

enum { kMaxPrefixedData = YMSG_MAX_LENGTH - 2, kMaxSmallData = 255 };

}  // namespace

// ---- shared array body ----

YMsgByteArrayClass::YMsgByteArrayClass(int byteOrder, int prefixWidth, bool fieldCountsItself,
                                       int maxSize)
    : YMsgClass(byteOrder),
      m_data(nullptr),
      m_size(0),
      m_prefixWidth(prefixWidth),
      m_fieldCountsItself(fieldCountsItself),
      m_maxSize(maxSize) {}

YMsgByteArrayClass::~YMsgByteArrayClass() { free(m_data); }

uint16_t YMsgByteArrayClass::GetLength() const {
  return static_cast<uint16_t>(m_prefixWidth + m_size);
}

// A field that counts itself keeps two zero bytes behind the data, so that the block holds as
// many bytes as GetData reports.
bool YMsgByteArrayClass::Replace(const uint8_t* bytes, int size) {
  const int spare = m_fieldCountsItself ? 2 : 0;
  uint8_t* block = static_cast<uint8_t*>(malloc(static_cast<size_t>(size + spare)));
  if (!block) return false;
  if (bytes)
    memcpy(block, bytes, static_cast<size_t>(size));
  else
    memset(block, 0, static_cast<size_t>(size));
  memset(block + size, 0, static_cast<size_t>(spare));
  // Allocated and copied before the old block goes: bytes may lie inside it.
  free(m_data);
  m_data = block;
  m_size = size;
  return true;
}

int YMsgByteArrayClass::SetData(const uint8_t* bytes, int size) {
  if (size == 0) return 1;
  if (size < 0 || size > m_maxSize || !bytes) return 0;
  return Replace(bytes, size) ? 1 : 0;
}

int YMsgByteArrayClass::GetData(uint8_t** data, int* size) {
  // A field that counts itself reports two bytes even when empty: they must exist.
  const bool made = m_data || !m_fieldCountsItself || Replace(nullptr, 0);
  if (data) *data = m_data;
  if (size) *size = !made ? 0 : m_fieldCountsItself ? m_size + 2 : m_size;
  return 1;
}

int YMsgByteArrayClass::Decode(const uint8_t* bytes, int length) {
  const int p = m_prefixWidth;
  if (length >= 0 && length < p) {
    m_missing = p - length;
    TraceDecode(1);
    return 0;
  }
  const int field = p == 1 ? Ntoh8(bytes[0]) : Load16(bytes);
  const int n = m_fieldCountsItself ? field - 2 : field;
  // A field below its own two bytes, or data too long for the 16-bit GetLength, is malformed:
  // no number of further bytes makes it decodable.
  if (n < 0 || n > m_maxSize) {
    m_missing = -1;
    return 0;
  }
  if (length >= 0 && length < p + n) {
    m_missing = p + n - length;
    TraceDecode(3);
    return 0;
  }
  if (n == 0) {
    m_size = 0;
    return 1;
  }
  if (!Replace(bytes + p, n)) {
    // Leave no stale count behind: a resumed decode must fail, not wait for bytes.
    m_missing = -1;
    TraceDecode(2);
    return 0;
  }
  return 1;
}

uint8_t* YMsgByteArrayClass::Message() {
  if (m_size > m_maxSize) return nullptr;
  const bool allocated = AllocBuffer() != 0;
  TraceMessage(allocated);
  if (!allocated) return m_buffer;
  if (m_prefixWidth == 1)
    m_buffer[0] = Hton8(static_cast<uint8_t>(m_size));
  else
    Store16(m_buffer, static_cast<uint16_t>(m_fieldCountsItself ? m_size + 2 : m_size));
  if (m_size > 0) memcpy(m_buffer + m_prefixWidth, m_data, static_cast<size_t>(m_size));
  return m_buffer;
}

// ---- the four arrays ----

YMsgArrayClass::YMsgArrayClass(int size)
    : YMsgByteArrayClass(YMSG_NETWORK_ORDER, 2, false, kMaxPrefixedData) {
  if (size >= 1 && size <= kMaxPrefixedData) (void)Replace(nullptr, size);
}

void YMsgArrayClass::TraceMessage(bool allocated) const {
  if (allocated)
    LogPrintf(5, YMSG_LOG_MASK, "YMsgArrayClass::Message buffer allocated\n");
  else
    LogPrintf(5, YMSG_LOG_MASK, "YMsgArrayClass::Message buffer not allocated\n");
}

YMsgArrayLEClass::YMsgArrayLEClass()
    : YMsgByteArrayClass(YMSG_LITTLE_ENDIAN, 2, false, kMaxPrefixedData) {}

YMsgSmallArrayClass::YMsgSmallArrayClass()
    : YMsgByteArrayClass(YMSG_NETWORK_ORDER, 1, false, kMaxSmallData) {}

int YMsgSmallArrayClass::SetData(const uint8_t* bytes, int size) {
  if (size < 0) return 0;
  return YMsgByteArrayClass::SetData(bytes, size % 256);
}

int YMsgSmallArrayClass::GetData(uint8_t** data, uint8_t* size) {
  if (data) *data = m_data;
  if (size) *size = static_cast<uint8_t>(m_size);
  return 1;
}

void YMsgSmallArrayClass::TraceDecode(int step) const {
  LogPrintf(0, YMSG_LOG_MASK, "Decode %d\n", step);
}

YMsgArrayWithLenClass::YMsgArrayWithLenClass(int size)
    : YMsgByteArrayClass(YMSG_NETWORK_ORDER, 2, true, kMaxPrefixedData) {
  if (size >= 1 && size <= kMaxPrefixedData) (void)Replace(nullptr, size);
}

void YMsgArrayWithLenClass::TraceMessage(bool allocated) const {
  if (allocated)
    LogPrintf(5, YMSG_LOG_MASK, "YMsgArrayWithLenClass::Message buffer allocated\n");
  else
    LogPrintf(5, YMSG_LOG_MASK, "YMsgArrayWithLenClass::Message buffer not allocated\n");
}

// ---- NUL-terminated text ----

uint16_t YMsgCStringClass::GetLength() const {
  return static_cast<uint16_t>(text.Length() + 1);
}

int YMsgCStringClass::Assign(const char* newText) {
  if (newText && strlen(newText) > static_cast<size_t>(kMaxChars)) return 0;
  text = newText;
  return 1;
}

int YMsgCStringClass::Assign(const YStringC& newText) {
  if (newText.Length() > kMaxChars) return 0;
  text = newText;
  return 1;
}

int YMsgCStringClass::Decode(const uint8_t* bytes, int length) {
  const char* chars = reinterpret_cast<const char*>(bytes);
  const void* nul = nullptr;
  if (length == -1)
    nul = chars + strlen(chars);
  else if (length > 0)
    nul = memchr(chars, '\0', static_cast<size_t>(length));
  if (!nul) {
    // Past the longest text that fits, more bytes cannot help.
    m_missing = length > kMaxChars ? -1 : 1;
    return 0;
  }
  const int k = static_cast<int>(static_cast<const char*>(nul) - chars);
  if (k > kMaxChars) {
    m_missing = -1;
    return 0;
  }
  text = chars;  // stops at the NUL found
  return 1;
}

uint8_t* YMsgCStringClass::Message() {
  const int n = text.Length();
  if (n > kMaxChars) return nullptr;
  if (!AllocBuffer()) return m_buffer;
  memcpy(m_buffer, text.Text(), static_cast<size_t>(n) + 1);
  return m_buffer;
}
