// YMsgStructClass: a record made of member elements, encoded one after another in the order they
// were added, with nothing between them and no header. The structure does not own its members:
// a derived record holds them as its own fields and adds them in layout order.
#pragma once

#include "sparse_array.h"
#include "ymsg.h"

class YBufferC;

class YMsgStructClass : public YMsgClass {
public:
  YMsgStructClass();
  ~YMsgStructClass() override;

  // Decodes every member from one block; after a member fails the rest are still tried at the
  // same offset, and GetMissing() is the count of the last member that failed.
  int Decode(const uint8_t* bytes, int length) override;
  // Null when there are no members, a member cannot encode, or the whole would pass 65,535 bytes.
  uint8_t* Message() override;
  // The members' lengths summed, kept to 16 bits.
  uint16_t GetLength() const override;
  YMsgType GetType() const override { return YMSG_TYPE_STRUCT; }
  YStringC ToString() override;

  // The next incremental decode starts again at the first member.
  virtual void ResetDecode();

  // Incremental decode of a structure whose bytes arrive piece by piece in a buffer, read in
  // place from its first byte and without its lock (the caller must be its only user meanwhile);
  // nothing is consumed. Resumes at the member that lacked bytes. Answers 0 when every member is
  // decoded, a positive count of bytes still needed, or -1 when the bytes cannot be decoded.
  // A reader appends exactly the count asked for and calls again until 0 or -1.
  virtual int DecodeFrom(YBufferC* buffer);
  // The same over bytes/length: everything received so far, from the structure's first byte.
  int DecodeFromBytes(const uint8_t* bytes, int length);

  // 1 when the element is stored as the next member; 0 for null.
  int AddMember(YMsgClass* element);
  int MemberCount() const { return m_count; }
  YMsgClass* Member(int i) const;

  // Gives this structure's members the values of the source's (same layout) by encoding the
  // source and decoding that here; nothing changes when the source yields no encoding.
  YMsgStructClass& CopyFrom(const YMsgStructClass& source);

private:
  // The members' lengths summed without wrapping.
  int FullLength() const;

  YSparseArrayC<YMsgClass*> m_members;
  int m_count;
  bool m_decodeStarted;
  int m_decodeOffset;
  int m_decodeMember;
};
