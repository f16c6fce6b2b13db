// FilmIO's writing side: Create, the header in the user-header slot, and the blocks of the data
// stream, each carrying the offset of the block written before it.
#include "film_io.h"

#include "veld_film.h"
#include "ydata.h"

#include <new>

namespace {

uint32_t PieceCount(uint32_t storedLength) {
  return uint32_t((uint64_t(storedLength) + kFilmPieceSize - 1) / kFilmPieceSize);
}

}  // namespace

bool FilmIO::Create(const char* path, int compressionMode, int dontCreate, int version) {
  status = kFilmNotOpened;
  firstBlock = 1;
  lastBlockOffset = 0;
  formatVersion = version;
  if (!path) return false;
  if (container) {
    container->Close();
    delete container;
    container = nullptr;
    open = 0;
  }
  if (dontCreate) return false;
  container = new (std::nothrow)
      VELDFilmC(path, VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, compressionMode == 2 ? 5 : 0,
                path);
  if (!container) {
    status = kFilmCreateError;
    return false;
  }
  if (container->LastError() != VELDFilmC::kOk) {
    status = kFilmCreateError;
    return false;
  }
  open = 1;
  status = kFilmOk;
  return true;
}

bool FilmIO::BeginWrite() {
  status = kFilmNotOpened;
  if (!open || !container) return false;
  status = kFilmWriteError;
  return true;
}

// The block write step. Frame, cursor and sound blocks start the chain; the data and end blocks
// that may come first in a damaged stream do not.
bool FilmIO::WriteBlock(FilmBlock& block) {
  block.blockLength.Set(block.GetLength());
  block.prevBlock.Set(lastBlockOffset);
  if (!firstBlock) lastBlockOffset = uint32_t(container->Tell());
  const uint8_t* encoding = block.Message();
  if (!encoding) return false;
  const int length = block.GetLength();
  if (container->Write(encoding, length) != length) return false;
  const uint8_t type = block.type.value;
  if (type == kFilmFrameBlock || type == kFilmCursorBlock || type == kFilmCursorBlock2 ||
      type == kFilmSoundBlock) {
    firstBlock = 0;
  }
  return true;
}

bool FilmIO::WriteHeader(const FilmHeaderRecord& record) {
  if (!BeginWrite()) return false;
  FilmHeaderBlock v1;
  FilmHeaderBlock2 v2;
  FilmHeaderBlock* block = formatVersion == 1 ? &v1 : formatVersion == 2 ? &v2 : nullptr;
  lastBlockOffset = 0;
  firstBlock = 1;
  if (!block) return false;

  block->version.Set(uint8_t(formatVersion));
  block->magic.Set(record.magic);
  block->rect.Set(record.left, record.top, record.right, record.bottom);
  block->reserved1.Set(uint8_t(record.reserved1));
  block->frameRate.Set(uint8_t(record.frameRate));
  block->lastFrame.Set(record.lastFrame);
  block->reserved2.Set(record.reserved2);
  block->startTime.Set(record.startTime);
  block->endTime.Set(record.endTime);
  block->reserved3.Set(uint8_t(record.reserved3));
  block->reserved4.Set(uint8_t(record.reserved4));
  block->reserved5.Set(uint8_t(record.reserved5));
  if (block == &v2) {
    v2.soundKind.Set(uint8_t(record.soundKind));
    v2.soundMode.Set(uint8_t(record.soundMode));
    v2.soundKHz.Set(record.soundKHz);
  }
  if (!block->creator.SetData(reinterpret_cast<const uint8_t*>(record.creator),
                              sizeof record.creator) ||
      !block->auxText.SetData(reinterpret_cast<const uint8_t*>(record.auxText),
                              sizeof record.auxText)) {
    return false;
  }
  block->blockLength.Set(0);
  block->prevBlock.Set(0);
  block->SetDigest();
  block->blockLength.Set(block->GetLength());
  const uint8_t* encoding = block->Message();
  if (!encoding) return false;
  if (!container->WriteUserHeader(YDataC(encoding, block->GetLength()))) return false;
  header = record;
  status = kFilmOk;
  return true;
}

bool FilmIO::FinishHeader(int lastFrame, int endTime) {
  // The slot rewrite must not restart the block chain of a stream that may still grow.
  const uint32_t keptOffset = lastBlockOffset;
  const int keptFirst = firstBlock;
  FilmHeaderRecord record = header;
  record.endTime = uint32_t(endTime);
  record.lastFrame = uint32_t(lastFrame);
  header.endTime = record.endTime;
  header.lastFrame = record.lastFrame;
  const bool written = WriteHeader(record);
  lastBlockOffset = keptOffset;
  firstBlock = keptFirst;
  return written;
}

// Decides the stored form of a payload. Compression 1 falls back to the raw bytes (stored as
// compression 0) when zlib cannot make them smaller than twice their size: tiny payloads such as a
// 1x1 change would otherwise be lost until the next key frame.
bool FilmIO::StoredPayload(uint32_t& compression, uint8_t*& compressedData,
                           uint32_t& compressedLength, const uint8_t* data, uint32_t length,
                           const uint8_t*& stored, uint32_t& storedLength) {
  stored = data;
  storedLength = length;
  if (compression > 2) return false;
  if (compression != 1) return true;
  if (CompressPayload(1, data, length, &compressedData, &compressedLength)) {
    stored = compressedData;
    storedLength = compressedLength;
  } else {
    compression = 0;
  }
  return true;
}

bool FilmIO::WritePieces(uint8_t pieceType, const uint8_t* bytes, uint32_t length) {
  uint32_t done = 0;
  do {
    FilmDataBlock piece(pieceType);
    const uint32_t n = length - done < uint32_t(kFilmPieceSize) ? length - done : uint32_t(kFilmPieceSize);
    piece.offset.Set(done);
    if (!piece.piece.SetData(bytes + done, int(n)) || !WriteBlock(piece)) {
      status = kFilmWriteError;
      return false;
    }
    done += n;
  } while (done < length);
  status = kFilmOk;
  return true;
}

bool FilmIO::WriteFrameData(FilmFrameRecord& record) {
  if (!BeginWrite()) return false;
  const bool compressed = record.compression == 1 && record.compressedData;
  return WritePieces(kFilmDataBlock, compressed ? record.compressedData : record.data,
                     compressed ? record.compressedLength : record.length);
}

bool FilmIO::WriteSoundData(FilmSoundRecord& record) {
  if (!BeginWrite()) return false;
  const bool compressed = record.compression == 1 && record.compressedData;
  return WritePieces(kFilmSoundDataBlock, compressed ? record.compressedData : record.data,
                     compressed ? record.compressedLength : record.length);
}

bool FilmIO::WriteFrame(FilmFrameRecord& record) {
  if (!BeginWrite()) return false;
  FilmFrameBlock block;
  block.frameNumber.Set(record.frameNumber);
  switch (record.kind) {
    case kFilmKeyFrame:
    case kFilmChangedRect:
      break;
    case kFilmFrameMarker:
    case kFilmMarkerOther:
      block.kind.Set(uint8_t(record.kind));
      if (!WriteBlock(block)) return false;
      status = kFilmOk;
      return true;
    default:
      return false;
  }
  // A key frame or rectangle without pixels would read back as a corrupted film.
  if (!record.data || record.length == 0) return false;

  block.kind.Set(uint8_t(record.kind));
  block.rect.Set(record.left, record.top, record.right, record.bottom);
  uint32_t compression = record.compression;
  const uint8_t* stored = nullptr;
  uint32_t storedLength = 0;
  if (!StoredPayload(compression, record.compressedData, record.compressedLength, record.data,
                     record.length, stored, storedLength)) {
    status = kFilmWriteError;
    return false;
  }
  block.compression.Set(uint8_t(compression));
  block.rawLength.Set(record.length);
  block.storedLength.Set(compression == 1 ? storedLength : 0);
  block.pieceCount.Set(PieceCount(storedLength));

  status = kFilmWriteError;
  bool written = WriteBlock(block);
  if (written) {
    written = compression == 1 ? WriteFrameData(record)
                               : WritePieces(kFilmDataBlock, stored, storedLength);
  }
  record.ReleaseCompressed();
  return written;
}

bool FilmIO::WriteSound(FilmSoundRecord& record) {
  if (!BeginWrite()) return false;
  if (formatVersion != 2) return false;
  if (!record.data || record.length == 0) return false;
  FilmSoundBlock block;
  block.sequence.Set(record.sequence);
  uint32_t compression = record.compression;
  const uint8_t* stored = nullptr;
  uint32_t storedLength = 0;
  if (!StoredPayload(compression, record.compressedData, record.compressedLength, record.data,
                     record.length, stored, storedLength)) {
    status = kFilmWriteError;
    return false;
  }
  block.compression.Set(uint8_t(compression));
  block.rawLength.Set(record.length);
  block.storedLength.Set(compression == 1 ? storedLength : 0);
  block.pieceCount.Set(PieceCount(storedLength));

  status = kFilmWriteError;
  bool written = WriteBlock(block);
  if (written) {
    written = compression == 1 ? WriteSoundData(record)
                               : WritePieces(kFilmSoundDataBlock, stored, storedLength);
  }
  record.ReleaseCompressed();
  return written;
}

bool FilmIO::WriteCursor(const FilmCursorRecord& record) {
  if (!BeginWrite()) return false;
  FilmCursorBlock v1;
  FilmCursorBlock2 v2;
  FilmCursorBlock& block = formatVersion == 1 ? static_cast<FilmCursorBlock&>(v1) : v2;
  if (&block == &v2) v2.reserved.Set(record.reserved);
  block.x.Set(uint16_t(record.x));
  block.y.Set(uint16_t(record.y));
  block.visible.Set(uint8_t(record.visible));
  block.shapeChanged.Set(uint8_t(record.shapeChanged));
  if (record.shapeChanged == 1 && record.data && record.length > 0 &&
      !block.shape.SetData(record.data, int(record.length > 0xFFFF ? 0x10000 : record.length))) {
    return false;
  }
  if (!WriteBlock(block)) return false;
  status = kFilmOk;
  return true;
}

bool FilmIO::WriteEnd() {
  if (!BeginWrite()) return false;
  FilmEndBlock block;
  if (!WriteBlock(block)) return false;
  status = kFilmOk;
  return true;
}
