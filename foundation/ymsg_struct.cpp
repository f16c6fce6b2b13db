/*
 * Encodes and decodes a record as its members' encodings laid back to back in the order of
 * AddMember. Message joins them, Decode reads them from one block, and DecodeFromBytes keeps a
 * member index and offset between calls so that a partly received record can be resumed. CopyFrom
 * joins the two directions. Members are held by plain pointer and must live as long as the record
 * is used.
 */
#include "ymsg_struct.h"

#include <climits>
#include <cstring>

#include "ybuffer.h"

#include "ymsg_log.h"

YMsgStructClass::YMsgStructClass()
    : YMsgClass(YMSG_NETWORK_ORDER),
      m_count(0),
      m_decodeStarted(false),
      m_decodeOffset(0),
      m_decodeMember(0) {}

YMsgStructClass::~YMsgStructClass() = default;

YMsgClass* YMsgStructClass::Member(int i) const { return *m_members.Get(i); }

int YMsgStructClass::AddMember(YMsgClass* element) {
  if (!element) return 0;
  // m_count grows only once the pointer is stored, so a failure leaves the record as it was.
  YMsgClass** cell = m_members.At(m_count);
  if (!cell) return 0;
  *cell = element;
  ++m_count;
  return 1;
}

// Two members of 40,000 bytes sum to 80,000 here, where the 16-bit GetLength would show 14,464.
// Message needs the true sum to refuse such a record.
int YMsgStructClass::FullLength() const {
  int sum = 0;
  for (int i = 0; i < m_count; ++i) sum += Member(i)->GetLength();
  return sum;
}

uint16_t YMsgStructClass::GetLength() const { return static_cast<uint16_t>(FullLength()); }

int YMsgStructClass::Decode(const uint8_t* bytes, int length) {
  int offset = 0;
  bool failed = false;
  for (int i = 0; i < m_count; ++i) {
    YMsgClass* member = Member(i);
    // An unknown length stays unknown for every member.
    const int rest = length < 0 ? -1 : length - offset;
    // A member's length is asked for only after its decode succeeded, because the decoded value
    // may determine it.
    if (member->Decode(bytes + offset, rest)) {
      offset += member->GetLength();
    } else {
      m_missing = member->GetMissing();
      LogPrintf(0, YMSG_LOG_MASK, "decode failed for %d\n", i);
      failed = true;
    }
  }
  return failed ? 0 : 1;
}

int YMsgStructClass::DecodeFromBytes(const uint8_t* bytes, int length) {
  // The flag stays set after the last member, so further calls answer 0 at once until ResetDecode.
  if (!m_decodeStarted) {
    m_decodeOffset = 0;
    m_decodeMember = 0;
    m_decodeStarted = true;
  }
  while (m_decodeMember < m_count) {
    YMsgClass* member = Member(m_decodeMember);
    if (!member) return 0;
    if (length < m_decodeOffset) {  // the caller's bytes shrank under us
      m_missing = -1;
      return -1;
    }
    if (!member->Decode(bytes + m_decodeOffset, length - m_decodeOffset)) {
      // Offset and index stay put, so the next call decodes this member again from its first byte.
      // A count of 0 becomes -1, since 0 would tell the caller that the record is complete.
      const int r = member->GetMissing();
      m_missing = r > 0 ? r : -1;
      return m_missing;
    }
    m_decodeOffset += member->GetLength();
    ++m_decodeMember;
  }
  return 0;
}

int YMsgStructClass::DecodeFrom(YBufferC* buffer) {
  if (!buffer) return -1;
  const unsigned used = buffer->Used();
  return DecodeFromBytes(buffer->Data(), used > INT_MAX ? INT_MAX : static_cast<int>(used));
}

void YMsgStructClass::ResetDecode() { m_decodeStarted = false; }

uint8_t* YMsgStructClass::Message() {
  const int length = FullLength();
  // A longer structure would wrap its 16-bit length and overrun the buffer below.
  if (length > YMSG_MAX_LENGTH || !AllocBuffer()) {
    LogPrintf(5, YMSG_LOG_MASK, "ERROR:YMsgStructClass::Message buffer allocated length = %d\n",
              length);
    return length > YMSG_MAX_LENGTH ? nullptr : m_buffer;
  }
  LogPrintf(5, YMSG_LOG_MASK, "YMsgStructClass::Message buffer allocated length = %d\n", length);
  int position = 0;
  for (int i = 0; i < m_count; ++i) {
    YMsgClass* member = Member(i);
    const int n = member->GetLength();
    LogPrintf(5, YMSG_LOG_MASK, "YMsgStructClass::Message append to buffer %d bytes\n", n);
    const uint8_t* bytes = member->Message();
    if (!bytes) return nullptr;  // a member that cannot encode spoils the whole
    memcpy(m_buffer + position, bytes, static_cast<size_t>(n));
    position += n;
  }
  return m_buffer;
}

YStringC YMsgStructClass::ToString() { return YMsgClass::ToString(); }

YMsgStructClass& YMsgStructClass::CopyFrom(const YMsgStructClass& source) {
  if (&source == this) return *this;
  // Encoding refreshes only the source's encode buffer, never its values.
  YMsgStructClass& encoded = const_cast<YMsgStructClass&>(source);
  const uint8_t* bytes = encoded.Message();
  // GetLength is exact here: Message yields bytes only when the full sum fits 16 bits.
  if (bytes) Decode(bytes, encoded.GetLength());
  return *this;
}
