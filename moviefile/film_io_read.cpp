// FilmIO: the reading side. Blocks are decoded in place from the front of the read buffer, whose
// first byte is always the first byte of a block, and consumed once complete.
#include "film_io.h"
#include "film_io_blocks.h"

#include "ylog.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const unsigned kReadBufferSize = 32768;
const unsigned kReadBufferGrowth = 8192;
// ReadBlock asks for the larger of this and the bytes known to be missing: a block short by 5
// bytes still requests 2000, one short by 6000 requests 6000.
const int kBlockReadAhead = 2000;
// deflate never packs more than about 1032 bytes into one.
const uint64_t kZlibMaxExpansion = 1032;
// Far above the largest wave buffer the recorder writes (one second of 44.1 kHz 16-bit stereo).
const uint32_t kMaxSoundPayload = 1u << 20;
// Far above a whole 8K screen at four bytes a pixel; a crafted header cannot ask for more.
const uint32_t kMaxFramePayload = 256u << 20;
// The writer compresses into a buffer twice the payload's size, so nothing stored is larger.
const uint64_t kMaxStoredPerRaw = 2;

// A header text into its NUL-padded field, cut to the field; an empty text has no bytes at all.
void CopyText(char* field, size_t room, const YMsgArrayClass& text) {
  // Clearing the whole field first leaves zeros behind a shorter text. A text as long as the field
  // or longer fills it with no NUL at the end, so the field has to be read with its size as the
  // bound.
  memset(field, 0, room);
  const size_t n = std::min<size_t>(size_t(text.DataSize()), room);
  if (n > 0) memcpy(field, text.Data(), n);
}

// Rounds up: 0 bytes need 0 pieces, 1 byte or exactly kFilmPieceSize need 1, one byte more needs
// 2. The sum is made in 64 bits so that a length near the top of the 32-bit range cannot wrap to a
// small count.
uint32_t PieceCountFor(uint32_t storedBytes) {
  return uint32_t((uint64_t(storedBytes) + kFilmPieceSize - 1) / kFilmPieceSize);
}

}  // namespace

// The payload being reassembled by one ReadBlock call.
struct FilmIO::Pending {
  // Set by SetUpPayload and cleared by AppendPiece with the last piece. While it is set, ReadBlock
  // accepts only data blocks and goes on even when cancelled.
  bool expecting = false;
  // Selects the record type that item->record is cast to, so it must match the record made for
  // this payload.
  bool sound = false;
  uint32_t piecesExpected = 0;
  uint32_t piecesReceived = 0;
  uint32_t writeOffset = 0;
  uint8_t* buffer = nullptr;  // owned by the record
  // Size of the payload as stored: the compressed length for compression 1, the raw length
  // otherwise.
  uint32_t bufferSize = 0;
};

void FilmIO::DeleteBlocks() {
  delete blocks;
  blocks = nullptr;
}

// Each failure has its own status: a null path leaves kFilmNotOpened, a container that cannot be
// allocated gives kFilmCreateError, and one that reports an error, or a missing buffer or block
// set, gives kFilmOpenError.
bool FilmIO::Open(const char* path) {
  // Nothing of a previous film may shape how this one is read.
  endOfData = 0;
  cancel = 0;
  place = Place();
  header = FilmHeaderRecord();
  headerRead = 0;
  DropSeekIndex();
  status = kFilmNotOpened;
  // Bytes left from the previous film would otherwise be decoded as the front block of the new
  // one.
  delete readBuffer;
  readBuffer = nullptr;
  if (!path) return false;
  DropContainer();

  container = new (std::nothrow)
      VELDFilmC(path, VELDFilmC::kModeOpen, nullptr, 0, 3, nullptr, 0, nullptr);
  if (!container) {
    status = kFilmCreateError;
    return false;
  }
  status = kFilmOpenError;
  if (container->LastError() != VELDFilmC::kOk) return false;
  readBuffer =
      new (std::nothrow) YBufferC(kReadBufferSize, 1, kReadBufferGrowth, YBufferC::kQuiet);
  // The block set carries no film state between decodes, since DecodeFront resets a block before
  // using it, so one set serves film after film.
  if (!blocks) blocks = new (std::nothrow) Blocks;
  if (!readBuffer || !blocks) return false;
  // Set last, once container, read buffer and blocks all exist.
  open = 1;
  status = kFilmOk;
  return true;
}

// The header comes from the container's user header slot, not from the block stream, so reading it
// leaves the read buffer and the place untouched. It needs a container, and reading blocks does
// not depend on it except for the tighter size limit in FrameRawLimit.
bool FilmIO::ReadHeader(FilmHeaderRecord* record) {
  status = kFilmNotOpened;
  if (!container) return false;
  status = kFilmInvalidFormat;
  if (!record) return false;
  const YDataC slot = container->GetUserHeader();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(slot.Data());
  const int length = slot.Size();
  FilmBlock base;
  // This first decode only serves to learn the type; the matching header block then decodes the
  // same bytes from the start.
  if (!bytes || base.Decode(bytes, length) != 1) return false;
  bool ok = false;
  if (base.type.value == kFilmHeaderBlock) {
    ok = DecodeHeader1(bytes, length, record);
  } else if (base.type.value == kFilmHeaderBlock2) {
    ok = DecodeHeader2(bytes, length, record);
  } else {
    return false;
  }
  // The copy is kept even when decoding failed, but headerRead then stays 0 and FrameRawLimit
  // ignores the picture size in it.
  header = *record;
  headerRead = ok ? 1 : 0;
  return ok;
}

bool FilmIO::DecodeHeader1(const uint8_t* slot, int slotLength, FilmHeaderRecord* record) {
  FilmHeaderBlock block;
  return DecodeHeader(block, slot, slotLength, record);
}

// Both header kinds go through the same DecodeHeader by way of the base reference; there the
// decoded type tells them apart again.
bool FilmIO::DecodeHeader2(const uint8_t* slot, int slotLength, FilmHeaderRecord* record) {
  FilmHeaderBlock2 block;
  return DecodeHeader(block, slot, slotLength, record);
}

// Decode, digest and magic are all checked before the first field is copied, so a refused header
// leaves the caller's record as it was.
bool FilmIO::DecodeHeader(FilmHeaderBlock& block, const uint8_t* slot, int slotLength,
                          FilmHeaderRecord* record) {
  status = kFilmCorrupted;
  // The slot's own length bounds the decode: length prefixes come from the file.
  if (block.Decode(slot, slotLength) != 1 || !block.CheckDigest() ||
      block.magic.value != kFilmMagic)
    return false;
  record->version = block.version.value;
  record->magic = block.magic.value;
  // The casts bring back the sign of coordinates left of or above the origin: a 32-bit 0xFFFFFFF6
  // becomes -10.
  record->left = int32_t(block.rect.left.value);
  record->top = int32_t(block.rect.top.value);
  record->right = int32_t(block.rect.right.value);
  record->bottom = int32_t(block.rect.bottom.value);
  record->reserved1 = block.reserved1.value;
  record->frameRate = block.frameRate.value;
  record->lastFrame = block.lastFrame.value;
  record->reserved2 = block.reserved2.value;
  record->startTime = block.startTime.value;
  record->endTime = block.endTime.value;
  record->reserved3 = block.reserved3.value;
  record->reserved4 = block.reserved4.value;
  record->reserved5 = block.reserved5.value;
  // Only the second header kind supplies sound settings. For the first, soundKind becomes 0 while
  // soundMode and soundKHz keep whatever the caller's record held.
  if (block.type.value == kFilmHeaderBlock2) {
    record->soundKind = block.soundKind.value;
    record->soundMode = block.soundMode.value;
    record->soundKHz = block.soundKHz.value;
  } else {
    record->soundKind = 0;
  }
  CopyText(record->creator, sizeof record->creator, block.creator);
  CopyText(record->auxText, sizeof record->auxText, block.auxText);
  status = kFilmOk;
  return true;
}

// Only the buffered bytes go; the container's position and the place stay. To read on afterwards,
// the container must stand at the start of a block, or the buffer would begin in the middle of
// one.
void FilmIO::ClearReadBuffer() {
  if (readBuffer) readBuffer->Reset();
}

// Asks the container for up to n more bytes; false at the end of the data.
bool FilmIO::FillReadBuffer(int n) {
  // The end is remembered, so the container is not asked again until Open or a seek clears the
  // flag. Getting fewer than n bytes still counts as success: the caller decodes again and asks
  // for the rest.
  if (endOfData) return false;
  if (container->ReadInto(*readBuffer, n, false) > 0) return true;
  endOfData = 1;
  LogPrintf(0, "------- !! LAST BLOCK = TRUE !! %d\n", container->Tell());
  return false;
}

// Decodes a block from the front of the read buffer: 0 complete, > 0 bytes missing, < 0 bad.
int FilmIO::DecodeFront(YMsgStructClass& block) {
  // An empty buffer reports the length of the base part as missing, which is the least that tells
  // a block's type. The block itself is then not reset and keeps its earlier values.
  const unsigned used = readBuffer->Used();
  if (used == 0) return kFilmBaseLength;
  // The blocks are reused and an incomplete one is decoded again from its first byte, so what an
  // earlier attempt left must go first.
  block.ResetDecode();
  return block.DecodeFromBytes(readBuffer->Data(), int(std::min<unsigned>(used, 0x7FFFFFFF)));
}

// The old offset is saved before it moves on: with the next block at 1000 and a length of 60, the
// block before is at 1000 and the next at 1060. The backward scan falls back on the saved offset
// when no block begins where reading stopped.
void FilmIO::ConsumeFront(int length) {
  readBuffer->Consume(unsigned(length));
  place.blockBeforeOffset = place.nextBlockOffset;
  place.blockBeforeKnown = true;
  place.nextBlockOffset += uint32_t(length);
}

// A header rectangle of 1920 by 1080 allows 8,294,400 bytes. An empty or inverted one allows 0,
// which makes SetUpPayload refuse every payload, since a raw length of 0 is refused as well.
uint32_t FilmIO::FrameRawLimit() const {
  if (!headerRead) return kMaxFramePayload;  // no picture size known yet: the general bound
  const int64_t width = int64_t(header.right) - header.left;
  const int64_t height = int64_t(header.bottom) - header.top;
  if (width <= 0 || height <= 0) return 0;
  // 24-bit rows padded to four bytes never need more than four bytes a pixel.
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
  return bytes > kMaxFramePayload ? kMaxFramePayload : uint32_t(bytes);
}

// Checks the sizes a block claims, allocates one buffer for the stored bytes and arms pending to
// collect them. The record owns the buffer from then on, and pending only borrows it. On false
// nothing was allocated and pending is unchanged, so DropPending has nothing to free.
bool FilmIO::SetUpPayload(uint32_t compression, uint32_t rawLength, uint32_t storedLength,
                          uint32_t pieceCount, uint32_t rawLimit, uint8_t** data,
                          uint32_t* length, uint8_t** compressedData,
                          uint32_t* compressedLength, Pending& pending) {
  uint32_t storedBytes = 0;
  // Kinds 0 and 2 arrive at their raw length and their storedLength is not looked at; kind 1 is a
  // zlib stream with a length of its own.
  if (compression == 0 || compression == 2) {
    if (rawLength == 0) return false;
    storedBytes = rawLength;
  } else if (compression == 1) {
    if (rawLength == 0 || storedLength == 0) return false;
    // Both ratios are bounded, with 64 bytes of slack for tiny payloads: 100 stored bytes may
    // claim at most 103,264 raw ones, and 1000 raw bytes may be stored in at most 2064.
    if (rawLength > uint64_t(storedLength) * kZlibMaxExpansion + 64) return false;
    if (storedLength > uint64_t(rawLength) * kMaxStoredPerRaw + 64) return false;
    storedBytes = storedLength;
  } else {
    return false;
  }
  // Sizes are checked before anything is allocated from them.
  if (rawLength > rawLimit || pieceCount != PieceCountFor(storedBytes)) return false;

  uint8_t* buffer = new (std::nothrow) uint8_t[storedBytes];
  if (!buffer) return false;
  *length = rawLength;
  // Compressed bytes are kept apart from data, so data stays unset until AppendPiece has inflated
  // them.
  if (compression == 1) {
    *compressedData = buffer;
    *compressedLength = storedLength;
  } else {
    *data = buffer;
  }
  pending.expecting = true;
  pending.piecesExpected = pieceCount;
  pending.piecesReceived = 0;
  pending.writeOffset = 0;
  pending.buffer = buffer;
  pending.bufferSize = storedBytes;
  return true;
}

// Makes the record for a frame block. Key frames and changed rectangles leave pending armed, and
// ReadBlock goes on to collect their pieces; other kinds are complete here. The record is placed
// in item before its payload sizes are checked, so it is still there when they are refused.
bool FilmIO::ReadFrameBlock(FilmFrameBlock& block, FilmReadItem* item, Pending& pending) {
  FilmFrameRecord* record = new (std::nothrow) FilmFrameRecord;
  if (!record) {
    status = kFilmCorrupted;
    return false;
  }
  record->kind = block.kind.value;
  record->left = int32_t(block.rect.left.value);
  record->top = int32_t(block.rect.top.value);
  record->right = int32_t(block.rect.right.value);
  record->bottom = int32_t(block.rect.bottom.value);
  record->frameNumber = block.frameNumber.value;
  record->compression = block.compression.value;
  item->type = kFilmFrameBlock;
  item->record = record;

  // Every frame block sets the current frame, which GoToFrame compares with its target to choose
  // the direction of a scan.
  if (record->frameNumber != place.currentFrame) {
    LogPrintf(0, "CHANGE FRAME NR !\n");
    place.currentFrame = record->frameNumber;
  }
  status = kFilmOk;
  if (record->kind == kFilmKeyFrame) {
    place.lastKeyFrame = int32_t(place.currentFrame);
    // ReadBlock consumes the block only after this call, so nextBlockOffset is still where the key
    // frame begins, and SeekKeyFrame can return to it.
    place.lastKeyFrameOffset = place.nextBlockOffset;
  }
  if (record->kind == kFilmKeyFrame || record->kind == kFilmChangedRect) {
    pending.sound = false;
    if (!SetUpPayload(record->compression, block.rawLength.value, block.storedLength.value,
                      block.pieceCount.value, FrameRawLimit(), &record->data, &record->length,
                      &record->compressedData, &record->compressedLength, pending)) {
      status = kFilmCorrupted;
      return false;
    }
  }
  return true;
}

// inOutLength gives the room on entry and the bytes produced on return. Both outputs change only
// on success, and the caller then owns the new array. Data that would inflate beyond the room
// makes uncompress fail rather than write past it.
bool FilmIO::UncompressPayload(int method, const uint8_t* bytes, uint32_t length, uint8_t** out,
                               uint32_t* inOutLength) {
  status = kFilmCompressError;
  if (method != 1 || !bytes || length == 0 || !out || !inOutLength || *inOutLength == 0)
    return false;
  uint8_t* buffer = new (std::nothrow) uint8_t[*inOutLength];
  if (!buffer) return false;
  // zlib wants a uLongf, which can be wider than 32 bits, so the length goes through a local
  // instead of a cast pointer.
  uLongf produced = *inOutLength;
  if (uncompress(buffer, &produced, bytes, length) != Z_OK) {
    delete[] buffer;
    return false;
  }
  *out = buffer;
  *inOutLength = uint32_t(produced);
  status = kFilmOk;
  return true;
}

// Frees the record whose payload was being reassembled; the stream cannot go on with it.
void FilmIO::DropPending(FilmReadItem* item, Pending& pending) {
  if (!pending.expecting || !item->record) return;
  if (pending.sound) {
    FilmSoundRecord* record = static_cast<FilmSoundRecord*>(item->record);
    // The payload may sit in either buffer, depending on its compression, so both are released.
    record->ReleaseData();
    record->ReleaseCompressed();
    delete record;
  } else {
    FilmFrameRecord* record = static_cast<FilmFrameRecord*>(item->record);
    record->ReleaseData();
    record->ReleaseCompressed();
    delete record;
  }
  // A cleared pointer keeps the caller from using or freeing the record again.
  item->record = nullptr;
  pending = Pending();
}

// Copies one piece behind those before it. While pieces are due it returns true with expecting
// still set, which keeps ReadBlock looping; the last piece ends the payload after inflating it if
// needed. A payload of two full pieces and 10 bytes takes three calls.
bool FilmIO::AppendPiece(FilmDataBlock& block, FilmReadItem* item, Pending& pending) {
  const uint32_t n = uint32_t(block.piece.DataSize());
  // The sum is made in 64 bits, so a large piece cannot wrap it past the check.
  if (uint64_t(pending.writeOffset) + n > pending.bufferSize) {
    status = kFilmCorrupted;
    return false;
  }
  if (n > 0) memcpy(pending.buffer + pending.writeOffset, block.piece.Data(), n);
  pending.writeOffset += n;
  pending.piecesReceived += 1;
  if (pending.piecesReceived < pending.piecesExpected) return true;

  // Every byte of the payload must have arrived: nothing uninitialised goes out as pixels. On
  // failure the payload stays pending, so the record is freed rather than handed out.
  if (pending.writeOffset != pending.bufferSize) {
    status = kFilmCorrupted;
    return false;
  }
  // Pointers to the five fields let the steps below serve frame and sound records alike.
  uint32_t* compression;
  uint8_t** data;
  uint32_t* length;
  uint8_t** compressedData;
  uint32_t* compressedLength;
  if (pending.sound) {
    FilmSoundRecord* record = static_cast<FilmSoundRecord*>(item->record);
    compression = &record->compression;
    data = &record->data;
    length = &record->length;
    compressedData = &record->compressedData;
    compressedLength = &record->compressedLength;
  } else {
    FilmFrameRecord* record = static_cast<FilmFrameRecord*>(item->record);
    compression = &record->compression;
    data = &record->data;
    length = &record->length;
    compressedData = &record->compressedData;
    compressedLength = &record->compressedLength;
  }
  // Kinds 0 and 2 were collected straight into data and go out as they are.
  if (*compression != 1) {
    pending.expecting = false;
    status = kFilmOk;
    return true;
  }

  uint8_t* plain = nullptr;
  uint32_t plainLength = *length;
  // The result must match the announced raw length exactly: a longer one already fails inside
  // uncompress, a shorter one is caught here.
  if (!UncompressPayload(1, *compressedData, *compressedLength, &plain, &plainLength) ||
      plainLength != *length) {
    delete[] plain;
    status = kFilmCorrupted;
    return false;
  }
  // Freed only after inflating succeeded; on failure the record still owns these bytes and
  // DropPending releases them.
  delete[] *compressedData;
  *compressedData = nullptr;
  *compressedLength = 0;
  *data = plain;
  pending.expecting = false;
  status = kFilmOk;
  return true;
}

// The trace of every block read, and of every data block that completes a payload.
void FilmIO::LogBlock(uint8_t type, const FilmBlock& base, int length, bool completed) const {
  // This is the offset of the block being logged only as long as ConsumeFront has not run for it.
  const unsigned offset = place.nextBlockOffset;
  const unsigned prev = base.prevBlock.value;
  const unsigned frame = place.currentFrame;
  switch (type) {
    case kFilmFrameBlock:
      LogPrintf(0, 1, "CurBlock: %u FrameNr: %u Blocklen: %d PrevBlock: %u EVENT :%u\n", offset,
                frame, length, prev, unsigned(blocks->frame.kind.value));
      break;
    case kFilmDataBlock:
    case kFilmSoundDataBlock:
      if (completed) {
        LogPrintf(0, 1, "CurBlock: %u FrameNr: %u Blocklen: %d PrevBlock: %u%s", offset, frame,
                  length, prev, type == kFilmDataBlock ? " DATA\n" : " SOUND DATA\n");
      }
      break;
    case kFilmCursorBlock:
    case kFilmCursorBlock2:
    case kFilmSoundBlock:
      LogPrintf(0, 1, "CurBlock: %u FrameNr: %u Blocklen: %d PrevBlock: %u%s", offset, frame,
                length, prev, type == kFilmSoundBlock ? " SOUND\n" : " CURSOR\n");
      break;
    case kFilmEndBlock:
      LogPrintf(0, 1, "CurBlock: %u FrameNr: %u PrevBlock: %u ENDFILE\n", offset, frame, prev);
      break;
    default:
      break;
  }
}

// Delivers one item per call: a frame or sound block together with all its pieces, a cursor block,
// or the end block. Each pass decodes the front block, handles it and consumes it once complete,
// so a payload of three pieces takes at least four passes.
bool FilmIO::ReadBlock(FilmReadItem* item) {
  status = kFilmNotOpened;
  if (!open || !container || !readBuffer || !blocks || !item) return false;
  status = kFilmReadError;
  Pending pending;
  bool done = false;
  bool result = false;

  // Decode what the buffer holds first; read only when the front block is incomplete.
  auto needMore = [&](int missing) {
    // Running out of data counts as corruption, because a film is expected to finish with an end
    // block.
    if (FillReadBuffer(std::max(missing, kBlockReadAhead))) return true;
    status = kFilmCorrupted;
    return false;
  };

  // Cancelling takes effect between items only; a payload already begun is collected to its end.
  // If cancel is set on entry, the call returns false with kFilmReadError.
  while (!done && (!cancel || pending.expecting)) {
    if (endOfData) LogPrintf(0, "LastBlock == TRUE\n");
    FilmBlock& base = blocks->base;
    // The base gives the type, and the full block then decodes the same bytes again, as nothing
    // has been consumed yet.
    const int baseMissing = DecodeFront(base);
    if (baseMissing < 0) {
      status = kFilmCorrupted;
      break;
    }
    if (baseMissing > 0) {
      if (readBuffer->Used() == 0) LogPrintf(0, " ReadBuffer->Count() == 0!\n");
      if (!needMore(baseMissing)) break;
      continue;
    }
    const uint8_t type = base.type.value;
    const bool payloadBlock = type == kFilmDataBlock || type == kFilmSoundDataBlock;
    if (pending.expecting && !payloadBlock) {
      // The writer never puts another block inside a payload.
      status = kFilmCorrupted;
      break;
    }

    int missing = 0;
    int length = 0;
    if (type == kFilmFrameBlock) {
      FilmFrameBlock& block = blocks->frame;
      missing = DecodeFront(block);
      if (missing == 0) {
        length = block.GetLength();
        result = ReadFrameBlock(block, item, pending);
        // A frame with a payload leaves done false, and the next passes feed its pieces to
        // AppendPiece.
        done = !pending.expecting || !result;
      }
    } else if (payloadBlock) {
      const bool sound = type == kFilmSoundDataBlock;
      // A piece is accepted only behind a header of its own kind, so reading has to start at a
      // block that is not a piece.
      if (!pending.expecting || pending.sound != sound) {
        status = kFilmCorrupted;
        break;
      }
      FilmDataBlock& block = sound ? blocks->soundData : blocks->data;
      missing = DecodeFront(block);
      if (missing == 0) {
        length = block.GetLength();
        item->type = sound ? kFilmSoundBlock : kFilmFrameBlock;
        result = AppendPiece(block, item, pending);
        done = !pending.expecting || !result;
        // Leaving here skips ConsumeFront, so the place stays at the offending piece; the record
        // is freed after the loop.
        if (!result) break;
      }
    } else if (type == kFilmCursorBlock || type == kFilmCursorBlock2) {
      FilmCursorBlock& block = type == kFilmCursorBlock
                                   ? blocks->cursor1
                                   : static_cast<FilmCursorBlock&>(blocks->cursor2);
      missing = DecodeFront(block);
      if (missing == 0) {
        length = block.GetLength();
        FilmCursorRecord* record = new (std::nothrow) FilmCursorRecord;
        if (!record) {
          status = kFilmCorrupted;
          break;
        }
        // Only the second cursor kind supplies this value; for the first it is 0.
        record->reserved = type == kFilmCursorBlock2 ? block.reserved.value : 0;
        record->x = block.x.value;
        record->y = block.y.value;
        record->visible = block.visible.value;
        record->shapeChanged = block.shapeChanged.value;
        const int shapeBytes = block.shape.DataSize();
        if (record->shapeChanged != 0 && shapeBytes > 0) {
          record->data = new (std::nothrow) uint8_t[size_t(shapeBytes)];
          // If the shape cannot be allocated, the cursor item still goes out with its position and
          // flags, and length is not set.
          if (record->data) {
            memcpy(record->data, block.shape.Data(), size_t(shapeBytes));
            record->length = uint32_t(shapeBytes);
          }
        }
        item->type = type;
        item->record = record;
        status = kFilmOk;
        result = true;
        done = true;
      }
    } else if (type == kFilmEndBlock) {
      // The end block needs no decode beyond its base.
      length = base.GetLength();
      item->type = kFilmEndBlock;
      status = kFilmOk;
      result = true;
      done = true;
    } else if (type == kFilmSoundBlock) {
      FilmSoundBlock& block = blocks->sound;
      missing = DecodeFront(block);
      if (missing == 0) {
        length = block.GetLength();
        FilmSoundRecord* record = new (std::nothrow) FilmSoundRecord;
        if (!record) {
          status = kFilmCorrupted;
          break;
        }
        record->sequence = block.sequence.value;
        record->compression = block.compression.value;
        item->type = kFilmSoundBlock;
        item->record = record;
        // Set before the payload is armed, so that pieces and clean-up treat the record as sound.
        pending.sound = true;
        status = kFilmOk;
        result = SetUpPayload(record->compression, block.rawLength.value,
                              block.storedLength.value, block.pieceCount.value, kMaxSoundPayload,
                              &record->data, &record->length, &record->compressedData,
                              &record->compressedLength, pending);
        if (!result) {
          status = kFilmCorrupted;
          // Ends the loop without a break, so the refused sound header is still logged and
          // consumed.
          done = true;
        }
      }
    } else {
      status = kFilmCorrupted;
      break;
    }

    if (missing < 0) {
      status = kFilmCorrupted;
      result = false;
      break;
    }
    // The next pass starts again from the base. No record is lost or made twice, since one is
    // created only when its block decodes completely.
    if (missing > 0) {
      if (!needMore(missing)) {
        result = false;
        break;
      }
      continue;
    }
    // Logging comes first because consuming moves the offset it prints.
    LogBlock(type, base, length, done);
    ConsumeFront(length);
  }

  // The loop ended with pieces still due: the half-filled record is freed, and an Ok left by its
  // header block is turned into an error.
  if (pending.expecting) {
    DropPending(item, pending);
    result = false;
    if (status == kFilmOk || status == kFilmReadError) status = kFilmCorrupted;
  }
  // result may have been set by a header block before a later step failed, so the status has to
  // agree.
  return result && status == kFilmOk;
}
