// The container header message that opens every ".sgm" file. Byte layout (offsets from the start
// of the file, n user bytes, k key-check bytes):
//   0      signature1        u8      0xAA
//   1      signature2        u8      0xBB
//   2      containerVersion  u8      3 (0..2 are older layouts without tagB and user slot)
//   3      userBytes         u8 n, then n bytes
//   4+n    compressionLevel  u8      0 plain, 1..9 whole-stream zlib level
//   5+n    cipherKind        u8      0 none, 1 StreamCipher, up to 6 accepted
//   6+n    contentKind       u8      0..2
//   7+n    reservedWord      u32, least significant byte first, 0
//   11+n   keyCheck          u8 k, then k bytes (4 enciphered bytes with a cipher, else none)
// The prefix then goes on with tagA (16), tagB (16), the user-header slot (512) and the spare
// slot (512); the data stream follows and the file ends with a 16-byte MD5.
#pragma once

#include "ymsg.h"
#include "ymsg_array.h"
#include "ymsg_struct.h"

class FilmContainerHeader : public YMsgStructClass {
public:
  FilmContainerHeader();
  ~FilmContainerHeader() override;

  YMsgU8Class signature1;
  YMsgU8Class signature2;
  YMsgU8Class containerVersion;
  YMsgSmallArrayClass userBytes;
  YMsgU8Class compressionLevel;
  YMsgU8Class cipherKind;
  YMsgU8Class contentKind;
  YMsgU32LEClass reservedWord;
  YMsgSmallArrayClass keyCheck;
};
