// The typed blocks of the movie data stream and the header block of the user-header slot. Every
// block is a structure of record-encoding elements, big-endian throughout, and opens with the
// nine base bytes: type (u8), blockLength (u32, the whole block), prevBlock (u32, data-stream
// offset of the block written before it). Lengths:
//   0 header v1 265 | 2 frame 43      | 3 frame data 15+n  | 4 cursor v1 17+n | 8 end 9
//   9 header v2 268 | 10 cursor v2 21+n | 11 sound 26      | 12 sound data 15+n
//   1 rect 27 and 6 bytes 11+n are defined but never written nor accepted.
#pragma once

#include "ymsg.h"
#include "ymsg_array.h"
#include "ymsg_struct.h"

#include <cstdint>

enum FilmBlockType {
  kFilmHeaderBlock = 0,
  kFilmRectBlock = 1,
  kFilmFrameBlock = 2,
  kFilmDataBlock = 3,
  kFilmCursorBlock = 4,
  kFilmBytesBlock = 6,
  kFilmEndBlock = 8,
  kFilmHeaderBlock2 = 9,
  kFilmCursorBlock2 = 10,
  kFilmSoundBlock = 11,
  kFilmSoundDataBlock = 12,
};

enum FilmFrameKind {
  kFilmKeyFrame = 0,
  kFilmChangedRect = 1,
  kFilmFrameMarker = 2,
  kFilmMarkerOther = 3,  // read like a marker, never written
};

enum : uint32_t { kFilmMagic = 0x34ABCD21 };
enum { kFilmPieceSize = 32768, kFilmBaseLength = 9 };

class FilmRect : public YMsgStructClass {
public:
  FilmRect();
  ~FilmRect() override;
  void Set(int32_t l, int32_t t, int32_t r, int32_t b);

  YMsgU32Class left, top, right, bottom;
};

class FilmBlock : public YMsgStructClass {
public:
  FilmBlock();
  explicit FilmBlock(uint8_t blockType);
  ~FilmBlock() override;

  YMsgU8Class type;
  YMsgU32Class blockLength;
  YMsgU32Class prevBlock;
};

// Movie header, format version 1 (type 0); FilmHeaderBlock2 adds the sound fields.
class FilmHeaderBlock : public FilmBlock {
public:
  FilmHeaderBlock();
  ~FilmHeaderBlock() override;

  // The keyed digest: MD5 of the block encoded with blockLength and prevBlock 0 and the 88-byte
  // key in place of the digest. Set before blockLength is filled in.
  void SetDigest();
  // On a decoded block: the stored digest must be 16 bytes and match; blockLength is ignored.
  bool CheckDigest();

  YMsgU8Class version;
  YMsgU32Class magic;
  FilmRect rect;
  YMsgU8Class reserved1;
  YMsgU8Class frameRate;
  YMsgU32Class lastFrame;
  YMsgU32Class reserved2;
  YMsgU32Class startTime;
  YMsgU32Class endTime;
  YMsgU8Class reserved3, reserved4, reserved5;
  YMsgU8Class soundKind, soundMode, soundKHz;  // members of type 9 only
  YMsgArrayClass creator;
  YMsgArrayClass auxText;
  YMsgArrayClass digest;

protected:
  explicit FilmHeaderBlock(bool withSound);

private:
  void Build(bool withSound);
  bool DigestOfEncoding(uint8_t out[16]);
};

class FilmHeaderBlock2 : public FilmHeaderBlock {
public:
  FilmHeaderBlock2();
  ~FilmHeaderBlock2() override;
};

class FilmFrameBlock : public FilmBlock {
public:
  FilmFrameBlock();
  ~FilmFrameBlock() override;

  YMsgU32Class frameNumber;
  YMsgU8Class kind;
  FilmRect rect;
  YMsgU8Class compression;
  YMsgU32Class rawLength;
  YMsgU32Class storedLength;
  YMsgU32Class pieceCount;
};

// One piece of a payload: type 3 for frames, 12 for sound.
class FilmDataBlock : public FilmBlock {
public:
  explicit FilmDataBlock(uint8_t blockType = kFilmDataBlock);
  ~FilmDataBlock() override;

  YMsgU32Class offset;
  YMsgArrayClass piece;
};

class FilmSoundDataBlock : public FilmDataBlock {
public:
  FilmSoundDataBlock();
  ~FilmSoundDataBlock() override;
};

class FilmSoundBlock : public FilmBlock {
public:
  FilmSoundBlock();
  ~FilmSoundBlock() override;

  YMsgU32Class sequence;
  YMsgU8Class compression;
  YMsgU32Class rawLength;
  YMsgU32Class storedLength;
  YMsgU32Class pieceCount;
};

// Cursor sample, format version 1 (type 4); FilmCursorBlock2 (type 10) opens with `reserved`.
class FilmCursorBlock : public FilmBlock {
public:
  FilmCursorBlock();
  ~FilmCursorBlock() override;

  YMsgU32Class reserved;  // member of type 10 only
  YMsgU16Class x;
  YMsgU16Class y;
  YMsgU8Class visible;
  YMsgU8Class shapeChanged;
  YMsgArrayClass shape;

protected:
  explicit FilmCursorBlock(bool withReserved);

private:
  void Build(bool withReserved);
};

class FilmCursorBlock2 : public FilmCursorBlock {
public:
  FilmCursorBlock2();
  ~FilmCursorBlock2() override;
};

class FilmEndBlock : public FilmBlock {
public:
  FilmEndBlock();
  ~FilmEndBlock() override;
};

class FilmRectBlock : public FilmBlock {
public:
  FilmRectBlock();
  ~FilmRectBlock() override;

  FilmRect rect;
  YMsgU8Class first;
  YMsgU8Class second;
};

class FilmBytesBlock : public FilmBlock {
public:
  FilmBytesBlock();
  ~FilmBytesBlock() override;

  YMsgArrayClass bytes;
};
