/*
 * Carries one typed value as a four-byte header followed by the encoding of an inner element, both
 * in one malloc'd buffer. A setter builds an element, Wrap copies its encoding behind the header
 * and Carry keeps the element. A getter tests the type id in the header and then decodes the
 * stored bytes into a fresh element. m_header mirrors the first four bytes of m_value, and m_total
 * is 0 while nothing is carried.
 */
#include "ymsg_dynvalue.h"

#include <cstdlib>
#include <new>
#include <cstring>

#include "ymsg_array.h"
#include "ymsg_log.h"

namespace {

// Null stands for an unlisted id as well as for a failed allocation. YMsgArrayWithLenClass reports
// YMSG_TYPE_ARRAY too; the id cannot tell the two apart, and YMsgArrayClass is the one made here.
YMsgClass* NewElementOfType(int type) {
  switch (type) {
    case YMSG_TYPE_ARRAY_LE: return new (std::nothrow) YMsgArrayLEClass();
    case YMSG_TYPE_SMALL_ARRAY: return new (std::nothrow) YMsgSmallArrayClass();
    case YMSG_TYPE_ARRAY: return new (std::nothrow) YMsgArrayClass();
    case YMSG_TYPE_CSTRING: return new (std::nothrow) YMsgCStringClass();
    case YMSG_TYPE_STRING_LE: return new (std::nothrow) YMsgStringLEClass();
    case YMSG_TYPE_STRING: return new (std::nothrow) YMsgStringClass();
    case YMSG_TYPE_U32_LE: return new (std::nothrow) YMsgU32LEClass();
    case YMSG_TYPE_U32: return new (std::nothrow) YMsgU32Class();
    case YMSG_TYPE_U16_LE: return new (std::nothrow) YMsgU16LEClass();
    case YMSG_TYPE_U16: return new (std::nothrow) YMsgU16Class();
    case YMSG_TYPE_U8: return new (std::nothrow) YMsgU8Class();
    default: return nullptr;
  }
}

// Both ends count. The callers depend on the type ids of one family being adjacent, as 4, 5 and 6
// are for the arrays.
bool InRange(int type, int low, int high) { return type >= low && type <= high; }

}  // namespace

YMsgDynValueC::YMsgDynValueC()
    : YMsgClass(YMSG_NETWORK_ORDER),
      m_headerSize(kHeaderSize),
      m_header(),
      m_value(nullptr),
      m_total(0),
      m_valueCapacity(0),
      m_inner(nullptr) {}

YMsgDynValueC::YMsgDynValueC(const YMsgDynValueC& other) : YMsgDynValueC() { CopyFrom(other); }

YMsgDynValueC::~YMsgDynValueC() {
  free(m_value);
  delete m_inner;
}

// Leaves m_inner alone; that element is released through ClearInner or the destructor.
void YMsgDynValueC::Empty() {
  free(m_value);
  m_value = nullptr;
  m_valueCapacity = 0;
  m_total = 0;
  memset(m_header, 0, sizeof m_header);
}

// A large enough buffer is reused with its old contents, header and m_total, which the caller must
// then overwrite. Growing frees the old block before the new one is allocated.
bool YMsgDynValueC::Reserve(int n) {
  if (m_valueCapacity >= n && m_value) return true;
  // Capacity goes with the buffer, so a failure leaves no stale room behind.
  Empty();
  m_value = static_cast<uint8_t*>(malloc(static_cast<size_t>(n)));
  if (!m_value) return false;
  m_valueCapacity = n;
  return true;
}

uint16_t YMsgDynValueC::GetLength() const { return static_cast<uint16_t>(m_total); }

uint8_t* YMsgDynValueC::Message() { return m_total > 0 ? m_value : nullptr; }

int YMsgDynValueC::Decode(const uint8_t* bytes, int length) {
  // A negative length means unknown: both length checks are skipped and the total in the bytes is
  // believed. With 3 bytes at hand m_missing becomes 1, which completes the header; with 4 bytes
  // and a total of 10 the second check asks for 6.
  if (length >= 0 && length < m_headerSize) {
    m_missing = m_headerSize - length;
    return 0;
  }
  const int total = (bytes[0] << 8) | bytes[1];
  if (total < m_headerSize) {  // shorter than its own header: malformed
    m_missing = -1;
    return 0;
  }
  if (length >= 0 && length < total) {
    m_missing = total - length;
    return 0;
  }
  // This value's own encoding never exceeds the capacity, so Reserve does not free the block that
  // bytes points into.
  if (!Reserve(total)) {
    m_missing = -1;
    return 0;
  }
  // memmove: the bytes may be this value's own encoding.
  memmove(m_value, bytes, static_cast<size_t>(total));
  memcpy(m_header, m_value, sizeof m_header);
  m_total = total;
  return 1;
}

// Copies the encoding, not the inner element; the next getter decodes its own. If no buffer can be
// had, this value ends up empty.
YMsgDynValueC& YMsgDynValueC::CopyFrom(const YMsgDynValueC& source) {
  if (&source == this) return *this;
  ClearInner();
  if (source.m_total == 0) {
    Empty();
    return *this;
  }
  if (!Reserve(source.m_total)) return *this;
  memcpy(m_value, source.m_value, static_cast<size_t>(source.m_total));
  memcpy(m_header, source.m_header, sizeof m_header);
  m_total = source.m_total;
  return *this;
}

// The refusals before Reserve leave the old value in place, while a failed Reserve loses it. An
// inner encoding of 300 bytes gives a total of 304, stored as 0x01 0x30.
bool YMsgDynValueC::Wrap(YMsgClass* element, uint8_t flag) {
  if (!element) return false;
  const int inner = element->GetLength();
  const uint8_t* encoding = element->Message();
  // An inner length that would not fit the 16-bit total is refused, not wrapped.
  if (!encoding || inner > kMaxInnerLength) return false;
  const int total = m_headerSize + inner;
  if (!Reserve(total)) return false;
  m_header[0] = static_cast<uint8_t>(total >> 8);
  m_header[1] = static_cast<uint8_t>(total);
  m_header[2] = static_cast<uint8_t>(element->GetType());
  m_header[3] = flag;
  memcpy(m_value, m_header, sizeof m_header);
  memcpy(m_value + m_headerSize, encoding, static_cast<size_t>(inner));
  m_total = total;
  return true;
}

bool YMsgDynValueC::Unwrap(YMsgClass* element) {
  if (!element || m_total < m_headerSize || element->GetType() != InnerType()) return false;
  return element->Decode(m_value + m_headerSize, m_total - m_headerSize) == 1;
}

// Takes ownership of element on both paths. Callers run ClearInner first, since m_inner is
// overwritten here without a delete.
int YMsgDynValueC::Carry(YMsgClass* element, uint8_t flag) {
  if (!element) return 0;
  if (!Wrap(element, flag)) {
    delete element;
    return 0;
  }
  m_inner = element;
  return 1;
}

// The inner element goes before the length check, so a refused text keeps the encoded bytes but
// ends pointers handed out earlier. For the same reason text must not come from this object's own
// GetString.
int YMsgDynValueC::SetString(const char* text, uint8_t flag) {
  ClearInner();
  // Every text that fits the total length fits a prefixed text element.
  if (text && strlen(text) > static_cast<size_t>(kMaxInnerLength - 2)) return 0;
  YMsgStringClass* s = new (std::nothrow) YMsgStringClass();
  if (s) s->Assign(text);
  return Carry(s, flag);
}

int YMsgDynValueC::SetInt(uint32_t value, uint8_t flag) {
  ClearInner();
  YMsgU32Class* u = new (std::nothrow) YMsgU32Class();
  if (u) u->Set(value);
  return Carry(u, flag);
}

int YMsgDynValueC::SetBytes(const YDataC& data, uint8_t flag) {
  ClearInner();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.Data());
  const int size = data.Size();
  YMsgByteArrayClass* a;
  // 254 bytes still get the one-byte prefix, 255 and more the two-byte one, so the small array's
  // modulo 256 never comes into play.
  if (size < 255)
    a = new (std::nothrow) YMsgSmallArrayClass();
  else
    a = new (std::nothrow) YMsgArrayClass();
  if (a && !a->SetData(bytes, size)) {
    delete a;
    return 0;
  }
  // The largest array that passes Wrap has 65,529 bytes: 2 for its prefix and 4 for the header
  // make 65,535.
  return Carry(a, flag);
}

YMsgClass* YMsgDynValueC::UnwrapCarried() {
  ClearInner();
  YMsgClass* element = NewElementOfType(InnerType());
  if (!element) return nullptr;
  // Stored before decoding, so that an element whose decode fails is still owned and deleted
  // later.
  m_inner = element;
  return Unwrap(element) ? element : nullptr;
}

uint32_t YMsgDynValueC::GetInt() {
  const int type = InnerType();
  if (!InRange(type, YMSG_TYPE_U32_LE, YMSG_TYPE_U8)) {
    ClearInner();
    return 0;
  }
  YMsgClass* e = UnwrapCarried();
  if (!e) return 0;
  // The low-byte-first elements are read through the plain class's pointer, so they must derive
  // from it.
  switch (type) {
    case YMSG_TYPE_U32_LE:
    case YMSG_TYPE_U32: return static_cast<YMsgU32Class*>(e)->value;
    case YMSG_TYPE_U16_LE:
    case YMSG_TYPE_U16: return static_cast<YMsgU16Class*>(e)->value;
    default: return static_cast<YMsgU8Class*>(e)->value;
  }
}

const char* YMsgDynValueC::GetString() {
  const int type = InnerType();
  if (!InRange(type, YMSG_TYPE_CSTRING, YMSG_TYPE_STRING)) {
    ClearInner();
    return nullptr;
  }
  YMsgClass* e = UnwrapCarried();
  if (!e) return nullptr;
  // YMsgCStringClass derives straight from YMsgClass and has a text field of its own, hence the
  // separate cast.
  if (type == YMSG_TYPE_CSTRING) return static_cast<YMsgCStringClass*>(e)->text.Text();
  return static_cast<YMsgStringClass*>(e)->text.Text();
}

int YMsgDynValueC::ToBuffer(uint8_t** data, int* size) {
  if (!IsBytes()) {
    ClearInner();
    LogPrintf(0, "ERROR in  YMsgDynValueC::ToBuffer\n");
    return 0;
  }
  YMsgClass* e = UnwrapCarried();
  if (!e) return 0;
  // The cast to the shared base selects the GetData that takes an int size, which all three array
  // types offer.
  return static_cast<YMsgByteArrayClass*>(e)->GetData(data, size);
}

YDataC YMsgDynValueC::ToBuffer() {
  uint8_t* data = nullptr;
  int size = 0;
  if (!ToBuffer(&data, &size)) return YDataC();
  return YDataC(data, size);
}

bool YMsgDynValueC::IsInt() const { return InRange(InnerType(), YMSG_TYPE_U32_LE, YMSG_TYPE_U8); }

bool YMsgDynValueC::IsString() const {
  return InRange(InnerType(), YMSG_TYPE_CSTRING, YMSG_TYPE_STRING);
}

bool YMsgDynValueC::IsBytes() const {
  return InRange(InnerType(), YMSG_TYPE_ARRAY_LE, YMSG_TYPE_ARRAY);
}

YMsgClass* YMsgDynValueC::ClearInner() {
  delete m_inner;
  m_inner = nullptr;
  return nullptr;
}
