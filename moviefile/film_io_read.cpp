// FilmIO's reading side: Open, the verified header, and ReadBlock, which hands out one logical
// item per call: a frame event or sound packet with its payload reassembled from its pieces and
// uncompressed, a cursor sample, or the end of the recording.
//
// The read buffer's first byte is always the first byte of the block at nextBlockOffset. The
// container is asked for more only while that block is incomplete, so the buffer never holds
// more than one block and one read-ahead.
#include "film_io.h"

#include "veld_film.h"
#include "ybuffer.h"
#include "ydata.h"
#include "ylog.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace {

const unsigned kReadBufferSize = 32768;
const unsigned kReadBufferGrowth = 8192;
const unsigned kReadAhead = 2000;
// deflate never packs more than about 1,032 bytes into one.
const uint64_t kZlibMaxRatio = 1032;
const unsigned kLogMask = 1;
// No block reaches 65,536 bytes: its element lengths are 16 bits.
const uint32_t kMaxBlockLength = 65535;

uint32_t PieceCount(uint32_t storedLength) {
  return uint32_t((uint64_t(storedLength) + kFilmPieceSize - 1) / kFilmPieceSize);
}

void LogBlock(uint32_t offset, uint32_t frame, uint32_t length, uint32_t prev, const char* tail,
              int kind = -1) {
  YLogLineC line(0, kLogMask);
  if (!line.IsEnabled()) return;
  line.Append("CurBlock: ");
  line.AppendUInt(offset);
  line.Append(" FrameNr: ");
  line.AppendUInt(frame);
  line.Append(" Blocklen: ");
  line.AppendUInt(length);
  line.Append(" PrevBlock: ");
  line.AppendUInt(prev);
  line.Append(tail);
  if (kind >= 0) {
    line.AppendInt(kind);
    line.Append("\n");
  }
  line.Output();
}

}  // namespace

struct FilmIO::ReadState {
  int done = 0;
  int expecting = 0;
  uint32_t piecesExpected = 0;
  uint32_t piecesReceived = 0;
  uint32_t writeOffset = 0;
  bool result = false;
  // The record this call allocated and is filling, and the buffer its pieces go into.
  FilmFrameRecord* frame = nullptr;
  FilmSoundRecord* sound = nullptr;
  uint8_t* target = nullptr;
  uint32_t targetLength = 0;
};

bool FilmIO::Open(const char* path) {
  endOfData = 0;
  cancel = 0;
  currentFrame = 0;
  nextBlockOffset = 0;
  scannedBackward = 0;
  lastKeyFrameOffset = 0;
  lastKeyFrame = -1;
  status = kFilmNotOpened;
  delete readBuffer;
  readBuffer = nullptr;
  if (!path) return false;
  if (container) {
    container->Close();
    delete container;
    container = nullptr;
    open = 0;
  }
  container = new (std::nothrow)
      VELDFilmC(path, VELDFilmC::kModeOpen, nullptr, 0, 3, nullptr, 0, nullptr);
  if (!container) {
    status = kFilmCreateError;
    return false;
  }
  status = kFilmOpenError;
  if (container->LastError() != VELDFilmC::kOk || container->CheckHeader() != VELDFilmC::kOk) {
    return false;
  }
  readBuffer = new (std::nothrow) YBufferC(kReadBufferSize, 1, kReadBufferGrowth);
  if (!readBuffer) return false;
  open = 1;
  status = kFilmOk;
  return true;
}

bool FilmIO::ReadHeader(FilmHeaderRecord* record) {
  status = kFilmNotOpened;
  if (!open || !container) return false;
  status = kFilmInvalidFormat;
  if (!record) return false;
  const YDataC slot = container->GetUserHeader();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(slot.Data());
  const int length = slot.Size();
  FilmBlock base;
  if (!bytes || length < kFilmBaseLength || !base.Decode(bytes, kFilmBaseLength)) return false;
  bool decoded = false;
  if (base.type.value == kFilmHeaderBlock) {
    decoded = DecodeHeader1(bytes, length, record);
  } else if (base.type.value == kFilmHeaderBlock2) {
    decoded = DecodeHeader2(bytes, length, record);
  }
  header = *record;
  return decoded;
}

bool FilmIO::DecodeHeader1(const uint8_t* slot, int slotLength, FilmHeaderRecord* record) {
  FilmHeaderBlock block;
  return DecodeHeader(block, slot, slotLength, record);
}

bool FilmIO::DecodeHeader2(const uint8_t* slot, int slotLength, FilmHeaderRecord* record) {
  FilmHeaderBlock2 block;
  return DecodeHeader(block, slot, slotLength, record);
}

// Decodes within the slot's own length: the text lengths come from the file.
bool FilmIO::DecodeHeader(FilmHeaderBlock& block, const uint8_t* slot, int slotLength,
                          FilmHeaderRecord* record) {
  status = kFilmCorrupted;
  if (block.Decode(slot, slotLength) != 1) return false;
  const int creatorSize = block.creator.DataSize();
  const int auxSize = block.auxText.DataSize();
  uint8_t creator[sizeof record->creator] = {};
  uint8_t aux[sizeof record->auxText] = {};
  if (creatorSize > 0) {
    memcpy(creator, block.creator.Data(), creatorSize < 64 ? size_t(creatorSize) : 64);
  }
  if (auxSize > 0) memcpy(aux, block.auxText.Data(), auxSize < 128 ? size_t(auxSize) : 128);
  if (!block.CheckDigest() || block.magic.value != kFilmMagic) return false;

  record->version = block.version.value;
  record->magic = block.magic.value;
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
  if (block.type.value == kFilmHeaderBlock2) {
    record->soundKind = block.soundKind.value;
    record->soundMode = block.soundMode.value;
    record->soundKHz = block.soundKHz.value;
  } else {
    record->soundKind = 0;
  }
  memcpy(record->creator, creator, sizeof record->creator);
  memcpy(record->auxText, aux, sizeof record->auxText);
  status = kFilmOk;
  return true;
}

// What the header's picture can hold at four bytes a pixel, with room for a palette.
uint64_t FilmIO::PictureLimit() const {
  const int64_t width = int64_t(header.right) - header.left;
  const int64_t height = int64_t(header.bottom) - header.top;
  if (width <= 0 || height <= 0) return 0;
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4 + 4096;
  return bytes < uint64_t(kMaxPictureBytes) ? bytes : uint64_t(kMaxPictureBytes);
}

// The container's Read, not ReadInto: the digest that ReadInto keeps is of no use to a reader
// (the trailer is verified by a container of its own) and costs a tenth of the reading.
int FilmIO::ReadMore(int ask) {
  uint8_t chunk[4096];
  const int n = ask < int(sizeof chunk) ? ask : int(sizeof chunk);
  const int got = container->Read(chunk, n);
  if (got <= 0) return 0;
  // A buffer that cannot grow ends the data: the block in front stays incomplete.
  return readBuffer->Write(chunk, unsigned(got), 0) == unsigned(got) ? got : 0;
}

void FilmIO::ConsumeFront(unsigned length) {
  readBuffer->Consume(length);
  nextBlockOffset += length;
}

FilmIO::HandlerResult FilmIO::DecodeFront(YMsgStructClass& block, int& missing) {
  const int r = block.DecodeFromBytes(readBuffer->Data(), int(readBuffer->Used()));
  if (r == 0) return kHandled;
  if (r > 0) {
    missing = r;
    return kNeedMore;
  }
  status = kFilmCorrupted;
  return kFailed;
}

// Checks a payload's lengths against each other and against what a picture or a sound packet can
// hold, then allocates the buffer its pieces go into.
bool FilmIO::SetUpPayload(ReadState& st, uint32_t compression, uint32_t rawLength,
                          uint32_t storedLength, uint32_t pieceCount, uint64_t rawLimit,
                          uint8_t** data, uint32_t* length, uint8_t** compressedData,
                          uint32_t* compressedLength) {
  if (rawLength == 0 || rawLength > rawLimit) return false;
  if (compression == 0 || compression == 2) {
    if (pieceCount != PieceCount(rawLength)) return false;
    uint8_t* buffer = new (std::nothrow) uint8_t[rawLength];
    if (!buffer) return false;
    *data = buffer;
    *length = rawLength;
    st.target = buffer;
    st.targetLength = rawLength;
  } else if (compression == 1) {
    if (storedLength == 0 || storedLength > compressBound(uLong(rawLength)) ||
        uint64_t(rawLength) > uint64_t(storedLength) * kZlibMaxRatio + 1024 ||
        pieceCount != PieceCount(storedLength)) {
      return false;
    }
    uint8_t* buffer = new (std::nothrow) uint8_t[storedLength];
    if (!buffer) return false;
    *compressedData = buffer;
    *compressedLength = storedLength;
    *length = rawLength;
    st.target = buffer;
    st.targetLength = storedLength;
  } else {
    return false;
  }
  st.expecting = 1;
  st.done = 0;
  st.piecesExpected = pieceCount;
  st.piecesReceived = 0;
  st.writeOffset = 0;
  return true;
}

// A failed call frees what it allocated, so a damaged film leaks nothing and the item never
// points at a half-filled record.
void FilmIO::DropPending(ReadState& st, FilmReadItem* item) {
  if (st.frame) {
    if (item->record == st.frame) item->record = nullptr;
    st.frame->ReleaseData();
    delete[] st.frame->compressedData;
    delete st.frame;
    st.frame = nullptr;
  }
  if (st.sound) {
    if (item->record == st.sound) item->record = nullptr;
    st.sound->ReleaseData();
    delete[] st.sound->compressedData;
    delete st.sound;
    st.sound = nullptr;
  }
  st.expecting = 0;
  st.target = nullptr;
}

FilmIO::HandlerResult FilmIO::ReadFrameBlock(ReadState& st, FilmReadItem* item, int& missing) {
  FilmFrameBlock block;
  const HandlerResult decoded = DecodeFront(block, missing);
  if (decoded != kHandled) return decoded;
  const uint32_t offset = nextBlockOffset;
  const unsigned length = block.GetLength();

  FilmFrameRecord* record = new (std::nothrow) FilmFrameRecord;
  if (!record) {
    status = kFilmCorrupted;
    return kFailed;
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
  st.frame = record;
  if (record->frameNumber != currentFrame) {
    LogPrintf(0, kLogMask, "CHANGE FRAME NR !\n");
    currentFrame = record->frameNumber;
  }
  status = kFilmOk;
  st.result = true;
  st.done = 1;
  ConsumeFront(length);
  LogBlock(offset, currentFrame, length, block.prevBlock.value, " EVENT :", record->kind);

  if (record->kind == kFilmKeyFrame) {
    lastKeyFrame = int(currentFrame);
    lastKeyFrameOffset = offset;
  }
  if (record->kind == kFilmKeyFrame || record->kind == kFilmChangedRect) {
    if (!SetUpPayload(st, block.compression.value, block.rawLength.value,
                      block.storedLength.value, block.pieceCount.value, PictureLimit(),
                      &record->data, &record->length, &record->compressedData,
                      &record->compressedLength)) {
      status = kFilmCorrupted;
      return kFailed;
    }
  } else {
    st.frame = nullptr;  // complete: the caller's
  }
  return kHandled;
}

FilmIO::HandlerResult FilmIO::ReadSoundBlock(ReadState& st, FilmReadItem* item, int& missing) {
  FilmSoundBlock block;
  const HandlerResult decoded = DecodeFront(block, missing);
  if (decoded != kHandled) return decoded;
  const uint32_t offset = nextBlockOffset;
  const unsigned length = block.GetLength();
  FilmSoundRecord* record = new (std::nothrow) FilmSoundRecord;
  if (!record) {
    status = kFilmCorrupted;
    return kFailed;
  }
  record->sequence = block.sequence.value;
  record->compression = block.compression.value;
  item->type = kFilmSoundBlock;
  item->record = record;
  st.sound = record;
  ConsumeFront(length);
  LogBlock(offset, currentFrame, length, block.prevBlock.value, " SOUND\n");
  if (!SetUpPayload(st, block.compression.value, block.rawLength.value, block.storedLength.value,
                    block.pieceCount.value, kMaxSoundBytes, &record->data, &record->length,
                    &record->compressedData, &record->compressedLength)) {
    status = kFilmCorrupted;
    return kFailed;
  }
  status = kFilmOk;
  return kHandled;
}

FilmIO::HandlerResult FilmIO::ReadDataBlock(ReadState& st, FilmReadItem* item, uint8_t type,
                                            int& missing) {
  const bool forFrame = type == kFilmDataBlock;
  if (!st.expecting || (forFrame ? !st.frame : !st.sound)) {
    status = kFilmCorrupted;
    return kFailed;
  }
  FilmDataBlock block(type);
  const HandlerResult decoded = DecodeFront(block, missing);
  if (decoded != kHandled) return decoded;
  const uint32_t offset = nextBlockOffset;
  const unsigned length = block.GetLength();
  const uint32_t n = uint32_t(block.piece.DataSize());
  st.piecesReceived += 1;
  if (n > st.targetLength - st.writeOffset) {
    status = kFilmCorrupted;
    return kFailed;
  }
  if (n > 0) memcpy(st.target + st.writeOffset, block.piece.Data(), n);
  st.writeOffset += n;
  ConsumeFront(length);
  item->type = forFrame ? kFilmFrameBlock : kFilmSoundBlock;
  if (st.piecesReceived < st.piecesExpected) return kHandled;

  // Complete: every byte of the buffer must have come from the file.
  st.done = 1;
  st.expecting = 0;
  if (st.writeOffset != st.targetLength) {
    status = kFilmCorrupted;
    return kFailed;
  }
  status = kFilmOk;
  st.result = true;
  LogBlock(offset, currentFrame, length, block.prevBlock.value,
           forFrame ? " DATA\n" : " SOUND DATA\n");
  uint32_t* compression = forFrame ? &st.frame->compression : &st.sound->compression;
  uint8_t** data = forFrame ? &st.frame->data : &st.sound->data;
  uint32_t* rawLength = forFrame ? &st.frame->length : &st.sound->length;
  uint8_t** compressedData = forFrame ? &st.frame->compressedData : &st.sound->compressedData;
  uint32_t* compressedLength =
      forFrame ? &st.frame->compressedLength : &st.sound->compressedLength;
  if (*compression == 1) {
    uint8_t* plain = nullptr;
    uint32_t plainLength = *rawLength;
    if (!UncompressPayload(1, *compressedData, *compressedLength, &plain, &plainLength) ||
        plainLength != *rawLength) {
      delete[] plain;
      status = kFilmCorrupted;
      st.result = false;
      return kFailed;
    }
    delete[] *compressedData;
    *compressedData = nullptr;
    *compressedLength = 0;
    *data = plain;
  }
  st.frame = nullptr;
  st.sound = nullptr;
  st.target = nullptr;
  return kHandled;
}

FilmIO::HandlerResult FilmIO::ReadCursorBlock(ReadState& st, FilmReadItem* item, uint8_t type,
                                              int& missing) {
  // The writer never puts a cursor between a payload's pieces.
  if (st.expecting) {
    status = kFilmCorrupted;
    return kFailed;
  }
  FilmCursorBlock v1;
  FilmCursorBlock2 v2;
  FilmCursorBlock& block = type == kFilmCursorBlock ? static_cast<FilmCursorBlock&>(v1) : v2;
  const HandlerResult decoded = DecodeFront(block, missing);
  if (decoded != kHandled) return decoded;
  const uint32_t offset = nextBlockOffset;
  const unsigned length = block.GetLength();
  FilmCursorRecord* record = new (std::nothrow) FilmCursorRecord;
  if (!record) {
    status = kFilmCorrupted;
    return kFailed;
  }
  record->reserved = type == kFilmCursorBlock2 ? v2.reserved.value : 0;
  record->x = block.x.value;
  record->y = block.y.value;
  record->visible = block.visible.value;
  record->shapeChanged = block.shapeChanged.value;
  const int shapeSize = block.shape.DataSize();
  if (record->shapeChanged != 0 && shapeSize > 0) {
    record->data = new (std::nothrow) uint8_t[size_t(shapeSize)];
    if (!record->data) {
      delete record;
      status = kFilmCorrupted;
      return kFailed;
    }
    memcpy(record->data, block.shape.Data(), size_t(shapeSize));
    record->length = uint32_t(shapeSize);
  }
  item->type = type;
  item->record = record;
  ConsumeFront(length);
  LogBlock(offset, currentFrame, length, block.prevBlock.value, " CURSOR\n");
  status = kFilmOk;
  st.done = 1;
  st.result = true;
  return kHandled;
}

FilmIO::HandlerResult FilmIO::ReadEndBlock(ReadState& st, FilmReadItem* item, int& missing) {
  if (st.expecting) {
    status = kFilmCorrupted;
    return kFailed;
  }
  FilmEndBlock block;
  const HandlerResult decoded = DecodeFront(block, missing);
  if (decoded != kHandled) return decoded;
  const uint32_t offset = nextBlockOffset;
  ConsumeFront(block.GetLength());
  LogPrintf(0, kLogMask, "CurBlock: %u FrameNr: %u PrevBlock: %u ENDFILE\n", unsigned(offset),
            unsigned(currentFrame), unsigned(block.prevBlock.value));
  item->type = kFilmEndBlock;
  status = kFilmOk;
  st.done = 1;
  st.expecting = 0;
  st.result = true;
  return kHandled;
}

bool FilmIO::ReadBlock(FilmReadItem* item) {
  status = kFilmNotOpened;
  if (!open || !container || !readBuffer || !item) return false;
  status = kFilmReadError;
  ReadState st;
  while (!st.done && (!cancel || st.expecting)) {
    HandlerResult outcome = kNeedMore;
    int missing = 0;
    if (readBuffer->Used() >= unsigned(kFilmBaseLength)) {
      FilmBlock base;
      base.Decode(readBuffer->Data(), kFilmBaseLength);
      const uint8_t type = base.type.value;
      switch (type) {
        case kFilmFrameBlock:
        case kFilmSoundBlock:
          if (st.expecting) {
            status = kFilmCorrupted;
            outcome = kFailed;
          } else {
            outcome = type == kFilmFrameBlock ? ReadFrameBlock(st, item, missing)
                                              : ReadSoundBlock(st, item, missing);
          }
          break;
        case kFilmDataBlock:
        case kFilmSoundDataBlock:
          outcome = ReadDataBlock(st, item, type, missing);
          break;
        case kFilmCursorBlock:
        case kFilmCursorBlock2:
          outcome = ReadCursorBlock(st, item, type, missing);
          break;
        case kFilmEndBlock:
          outcome = ReadEndBlock(st, item, missing);
          break;
        default:
          status = kFilmCorrupted;
          outcome = kFailed;
          break;
      }
    } else {
      if (readBuffer->Used() == 0) LogPrintf(0, kLogMask, " ReadBuffer->Count() == 0!\n");
      missing = kFilmBaseLength - int(readBuffer->Used());
    }
    if (outcome == kFailed) {
      st.result = false;
      break;
    }
    if (outcome == kHandled) continue;

    // The front block is incomplete: only now is more read.
    if (endOfData) {
      LogPrintf(0, kLogMask, "LastBlock == TRUE\n");
      status = kFilmCorrupted;
      st.result = false;
      break;
    }
    // Read up to the length the block claims, so that a large piece is decoded once and not
    // again after every chunk; a claim that is no valid length counts for nothing.
    const unsigned used = readBuffer->Used();
    unsigned want = used + unsigned(missing > 0 ? missing : 1);
    if (used >= unsigned(kFilmBaseLength)) {
      const uint8_t* p = readBuffer->Data();
      const uint32_t claimed = uint32_t(p[1]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 8 | p[4];
      if (claimed > want && claimed <= kMaxBlockLength) want = claimed;
    }
    while (readBuffer->Used() < want) {
      const unsigned gap = want - readBuffer->Used();
      const int ask = gap > kReadAhead ? int(gap) : int(kReadAhead);
      if (ReadMore(ask) <= 0) {
        endOfData = 1;
        LogPrintf(0, kLogMask, "------- !! LAST BLOCK = TRUE !! %d\n", container->Tell());
        break;
      }
    }
  }
  if (!st.result) DropPending(st, item);
  return st.result;
}
