/*
 * Defines the layout of the film blocks: the order of the AddMember calls is the order of the
 * fields in the encoding, so moving one changes the file format. The FilmBlock constructor runs
 * before those of the derived blocks, which puts its three fields in front. Where a block has two
 * layouts, one flag picks both the type code and the member list, so that they agree. The header
 * block also signs and checks its own encoding.
 */
#include "film_blocks.h"

#include "format_constants.h"
#include "md5.h"

#include <cstring>

FilmRect::FilmRect() {
  AddMember(&left);
  AddMember(&top);
  AddMember(&right);
  AddMember(&bottom);
}

FilmRect::~FilmRect() {}

// Signed coordinates travel as their bit patterns: -1 is stored as 0xFFFFFFFF and a cast back to
// int32_t restores it.
void FilmRect::Set(int32_t l, int32_t t, int32_t r, int32_t b) {
  left.Set(uint32_t(l));
  top.Set(uint32_t(t));
  right.Set(uint32_t(r));
  bottom.Set(uint32_t(b));
}

FilmBlock::FilmBlock() {
  AddMember(&type);
  AddMember(&blockLength);
  AddMember(&prevBlock);
}

FilmBlock::FilmBlock(uint8_t blockType) : FilmBlock() { type.Set(blockType); }

FilmBlock::~FilmBlock() {}

FilmHeaderBlock::FilmHeaderBlock() : FilmBlock(kFilmHeaderBlock) { Build(false); }

FilmHeaderBlock::FilmHeaderBlock(bool withSound)
    : FilmBlock(withSound ? kFilmHeaderBlock2 : kFilmHeaderBlock) {
  Build(withSound);
}

FilmHeaderBlock::~FilmHeaderBlock() {}

void FilmHeaderBlock::Build(bool withSound) {
  version.Set(2);
  magic.Set(kFilmMagic);
  AddMember(&version);
  AddMember(&magic);
  AddMember(&rect);
  AddMember(&reserved1);
  AddMember(&frameRate);
  AddMember(&lastFrame);
  AddMember(&reserved2);
  AddMember(&startTime);
  AddMember(&endTime);
  AddMember(&reserved3);
  AddMember(&reserved4);
  AddMember(&reserved5);
  // These three bytes sit before creator and account for the step from 265 to 268 bytes.
  if (withSound) {
    AddMember(&soundKind);
    AddMember(&soundMode);
    AddMember(&soundKHz);
  }
  AddMember(&creator);
  AddMember(&auxText);
  AddMember(&digest);
}

// Overwrites digest with the key before encoding, so a caller that still needs the stored value
// has to copy it first, as CheckDigest does.
bool FilmHeaderBlock::DigestOfEncoding(uint8_t out[16]) {
  if (!digest.SetData(kFilmHeaderDigestKey, sizeof kFilmHeaderDigestKey)) return false;
  const uint8_t* encoding = Message();
  if (!encoding) return false;
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, encoding, GetLength());
  Md5Final(out, &context);
  return true;
}

void FilmHeaderBlock::SetDigest() {
  blockLength.Set(0);
  prevBlock.Set(0);
  uint8_t sum[16];
  if (DigestOfEncoding(sum)) digest.SetData(sum, 16);
}

bool FilmHeaderBlock::CheckDigest() {
  // Checked before the copy, which reads 16 bytes whatever the array holds.
  if (digest.DataSize() != 16) return false;
  uint8_t stored[16];
  memcpy(stored, digest.Data(), 16);
  // Zeroed because SetDigest hashed it as 0, then put back for the caller. prevBlock is hashed as
  // decoded, so a header where it is not 0 fails the check.
  const uint32_t keptLength = blockLength.value;
  blockLength.Set(0);
  uint8_t sum[16];
  const bool made = DigestOfEncoding(sum);
  blockLength.Set(keptLength);
  return made && memcmp(sum, stored, 16) == 0;
}

FilmHeaderBlock2::FilmHeaderBlock2() : FilmHeaderBlock(true) {}
FilmHeaderBlock2::~FilmHeaderBlock2() {}

// 9 base bytes, 4 for the number, 1 for the kind, 16 for the rectangle, 1 for the compression and
// three times 4 make the 43 bytes of this block.
FilmFrameBlock::FilmFrameBlock() : FilmBlock(kFilmFrameBlock) {
  AddMember(&frameNumber);
  AddMember(&kind);
  AddMember(&rect);
  AddMember(&compression);
  AddMember(&rawLength);
  AddMember(&storedLength);
  AddMember(&pieceCount);
}

FilmFrameBlock::~FilmFrameBlock() {}

// The type is a parameter so that frame and sound pieces share one layout.
FilmDataBlock::FilmDataBlock(uint8_t blockType) : FilmBlock(blockType) {
  AddMember(&offset);
  AddMember(&piece);
}

FilmDataBlock::~FilmDataBlock() {}

FilmSoundDataBlock::FilmSoundDataBlock() : FilmDataBlock(kFilmSoundDataBlock) {}
FilmSoundDataBlock::~FilmSoundDataBlock() {}

FilmSoundBlock::FilmSoundBlock() : FilmBlock(kFilmSoundBlock) {
  AddMember(&sequence);
  AddMember(&compression);
  AddMember(&rawLength);
  AddMember(&storedLength);
  AddMember(&pieceCount);
}

FilmSoundBlock::~FilmSoundBlock() {}

FilmCursorBlock::FilmCursorBlock() : FilmBlock(kFilmCursorBlock) { Build(false); }

FilmCursorBlock::FilmCursorBlock(bool withReserved)
    : FilmBlock(withReserved ? kFilmCursorBlock2 : kFilmCursorBlock) {
  Build(withReserved);
}

FilmCursorBlock::~FilmCursorBlock() {}

// The extra field goes in front of x, so every later field of type 10 lies four bytes further on
// than in type 4.
void FilmCursorBlock::Build(bool withReserved) {
  if (withReserved) AddMember(&reserved);
  AddMember(&x);
  AddMember(&y);
  AddMember(&visible);
  AddMember(&shapeChanged);
  AddMember(&shape);
}

FilmCursorBlock2::FilmCursorBlock2() : FilmCursorBlock(true) {}
FilmCursorBlock2::~FilmCursorBlock2() {}

FilmEndBlock::FilmEndBlock() : FilmBlock(kFilmEndBlock) {}
FilmEndBlock::~FilmEndBlock() {}

FilmRectBlock::FilmRectBlock() : FilmBlock(kFilmRectBlock) {
  AddMember(&rect);
  AddMember(&first);
  AddMember(&second);
}

FilmRectBlock::~FilmRectBlock() {}

FilmBytesBlock::FilmBytesBlock() : FilmBlock(kFilmBytesBlock) { AddMember(&bytes); }
FilmBytesBlock::~FilmBytesBlock() {}
