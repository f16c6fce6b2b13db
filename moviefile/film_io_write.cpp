// FilmIO: the object as a whole and its writing side.
#include "film_io.h"

#include "ydata.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace {

// The status code is the index, so the order must match FilmStatus: code 5 gives "Read error".
const char* const kStatusTexts[] = {"Ok",          "Open error",     "Create error",
                                    "Not opened",  "Write error",    "Read error",
                                    "File corrupted0", "Invalid format", "Invalid stream key",
                                    "Compress error", "Invalid frame number"};

// Rounds up, so a payload one byte over kFilmPieceSize takes 2 pieces and an empty one 0. The sum
// is done in 64 bits because a length near the 32-bit limit would otherwise wrap to a tiny count.
uint32_t PieceCountFor(uint32_t storedBytes) {
  return uint32_t((uint64_t(storedBytes) + kFilmPieceSize - 1) / kFilmPieceSize);
}

}  // namespace

const char* FilmStatusText(int code) {
  static const char* last = "unknown";
  if (code >= 0 && code <= kFilmInvalidFrame) last = kStatusTexts[code];
  return last;
}

FilmIO::FilmIO() {}

FilmIO::~FilmIO() {
  DropContainer();
  delete readBuffer;
  DeleteBlocks();
}

// The result of the container's Close() is ignored here; a caller who needs to know whether the
// film was written whole must use FilmIO::Close() before this runs.
void FilmIO::DropContainer() {
  if (container) {
    container->Close();
    delete container;
    container = nullptr;
  }
  open = 0;
}

bool FilmIO::Create(const char* path, int compressionMode, int dontCreate, int version) {
  // Set ahead of the early returns, so a null path or dontCreate ends with this code.
  status = kFilmNotOpened;
  firstBlock = 1;
  lastBlockOffset = 0;
  lostRecords = 0;
  headerLost = 0;
  formatVersion = uint32_t(version);
  if (!path) return false;
  DropContainer();
  if (dontCreate) return false;

  container = new (std::nothrow) VELDFilmC(path, VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr,
                                           compressionMode == 2 ? 5 : 0, path);
  if (container && container->LastError() == VELDFilmC::kOk) {
    open = 1;
    status = kFilmOk;
    return true;
  }
  // The failed container stays allocated while open is 0, so EnterWrite() refuses it; a later
  // DropContainer() or Discard() frees it.
  status = kFilmCreateError;
  return false;
}

// The write operations start here. Status becomes a write error in advance, so their early returns
// need not set it, and success replaces it with kFilmOk.
bool FilmIO::EnterWrite() {
  status = kFilmNotOpened;
  if (!open || !container) return false;
  status = kFilmWriteError;
  return true;
}

// Links each block to the one before it. prevBlock takes the old lastBlockOffset before that moves
// to this block's own start, which Tell() gives only until the write. If the second block starts
// at 40, the first two blocks store 0 and the third stores 40. A failure can leave lastBlockOffset
// already moved, so callers undo it through LoseRecord().
bool FilmIO::WriteBlockStep(FilmBlock& block, bool chainsStream, bool last) {
  block.blockLength.Set(block.GetLength());
  block.prevBlock.Set(lastBlockOffset);
  if (!firstBlock) lastBlockOffset = uint32_t(container->Tell());
  const uint8_t* encoding = block.Message();
  if (!encoding) return false;
  const int length = block.GetLength();
  const int written = last ? container->WriteLast(encoding, length) : container->Write(encoding, length);
  if (written != length) return false;
  if (chainsStream) firstBlock = 0;
  return true;
}

// A record is a block and its pieces: one that cannot be written whole is taken out whole, so
// that the blocks before and after it still chain and the reader never meets half a record.
void FilmIO::BeginRecord() {
  // Call this before the record's first WriteBlockStep(). There is one saved pair of chain values,
  // so records cannot nest.
  recordChainOffset = lastBlockOffset;
  recordFirstBlock = firstBlock;
  container->MarkRollbackPoint();
}

// Container and chain values must go back together, or the next block would name one that was
// taken out. The count makes Close() report failure even if later records succeed.
void FilmIO::LoseRecord() {
  container->RollBack();
  lastBlockOffset = recordChainOffset;
  firstBlock = recordFirstBlock;
  ++lostRecords;
}

// The header goes through WriteUserHeader(), outside the block chain, and restarts that chain. A
// format version other than 1 or 2 gets no block and fails.
bool FilmIO::WriteHeader(const FilmHeaderRecord& record) {
  if (!EnterWrite()) return false;
  FilmHeaderBlock* block = nullptr;
  if (formatVersion == 1) {
    block = new (std::nothrow) FilmHeaderBlock;
  } else if (formatVersion == 2) {
    block = new (std::nothrow) FilmHeaderBlock2;
  }
  lastBlockOffset = 0;
  firstBlock = 1;
  if (!block) return false;

  // The version given to Create() is what gets stored; record.version is not consulted. The
  // uint8_t casts below keep just the low byte, so a frameRate of 256 would be stored as 0.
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
  block->soundKind.Set(uint8_t(record.soundKind));
  block->soundMode.Set(uint8_t(record.soundMode));
  block->soundKHz.Set(record.soundKHz);
  block->creator.SetData(reinterpret_cast<const uint8_t*>(record.creator), sizeof record.creator);
  block->auxText.SetData(reinterpret_cast<const uint8_t*>(record.auxText), sizeof record.auxText);
  block->SetDigest();
  // Taken last, so that GetLength() measures the block with both texts and the digest in place.
  block->blockLength.Set(block->GetLength());

  const uint8_t* encoding = block->Message();
  bool written = false;
  if (encoding) written = container->WriteUserHeader(YDataC(encoding, block->GetLength()));
  delete block;
  if (!written) {
    headerLost = 1;
    return false;
  }
  // Kept for FinishHeader(), which writes the same header again with two fields changed.
  header = record;
  status = kFilmOk;
  return true;
}

// Needs an earlier successful WriteHeader(), whose record it reuses. WriteHeader() resets the
// chain to 0 and 1, so both values are put back, on failure too; otherwise a block written next
// would name offset 0 as its predecessor.
bool FilmIO::FinishHeader(int lastFrame, int endTime) {
  const uint32_t kept = lastBlockOffset;
  const uint32_t keptFirst = firstBlock;
  FilmHeaderRecord record = header;
  record.lastFrame = uint32_t(lastFrame);
  record.endTime = uint32_t(endTime);
  const bool ok = WriteHeader(record);
  lastBlockOffset = kept;
  firstBlock = keptFirst;
  return ok;
}

// On success the caller owns the new[] array in *out; on failure *out and *outLength are untouched
// and status stays kFilmCompressError.
bool FilmIO::CompressPayload(int method, const uint8_t* bytes, uint32_t length, uint8_t** out,
                             uint32_t* outLength) {
  status = kFilmCompressError;
  if (method != 1 || !bytes || length == 0 || !out || !outLength) return false;
  // Output that outgrows twice the input makes compress2() fail. One byte gets a capacity of 2,
  // less than zlib's own header and checksum, so it is refused.
  const uint64_t capacity = uint64_t(length) * 2;
  if (capacity > 0xFFFFFFFFu) return false;
  uint8_t* buffer = new (std::nothrow) uint8_t[size_t(capacity)];
  if (!buffer) return false;
  // Goes in as the buffer's capacity and comes back as the compressed size.
  uLongf produced = uLongf(capacity);
  if (compress2(buffer, &produced, bytes, uLong(length), payloadLevel) != Z_OK) {
    delete[] buffer;
    return false;
  }
  *out = buffer;
  *outLength = uint32_t(produced);
  status = kFilmOk;
  return true;
}

// Offsets count within the stored payload: two full pieces and 10 bytes more give offsets 0,
// kFilmPieceSize and twice that, the last with n = 10. On failure the pieces already written
// remain until the caller's LoseRecord() removes them.
bool FilmIO::WritePieces(const uint8_t* bytes, uint32_t length, bool sound) {
  if (!EnterWrite()) return false;
  const uint32_t pieces = length ? PieceCountFor(length) : 1;
  for (uint32_t i = 0; i < pieces; ++i) {
    const uint32_t offset = i * uint32_t(kFilmPieceSize);
    const uint32_t left = length - offset;
    const uint32_t n = left < uint32_t(kFilmPieceSize) ? left : uint32_t(kFilmPieceSize);
    FilmDataBlock block(sound ? kFilmSoundDataBlock : kFilmDataBlock);
    block.offset.Set(offset);
    if (n > 0 && !block.piece.SetData(bytes + offset, int(n))) return false;
    if (!WriteBlockStep(block, false)) return false;
  }
  status = kFilmOk;
  return true;
}

bool FilmIO::WriteFrame(FilmFrameRecord& record) {
  if (!EnterWrite()) return false;
  FilmFrameBlock block;
  block.frameNumber.Set(record.frameNumber);
  block.pieceCount.Set(0);
  block.compression.Set(0);
  block.rawLength.Set(0);
  block.storedLength.Set(0);
  block.rect.Set(0, 0, 0, 0);

  // Markers are a single block with no pieces; any payload in the record is ignored.
  if (record.kind == kFilmFrameMarker || record.kind == kFilmMarkerOther) {
    block.kind.Set(uint8_t(record.kind));
    BeginRecord();
    if (!WriteBlockStep(block, true)) {
      LoseRecord();
      return false;
    }
    status = kFilmOk;
    return true;
  }
  // Refusals from here to BeginRecord() write nothing and do not count in lostRecords.
  if (record.kind != kFilmKeyFrame && record.kind != kFilmChangedRect) return false;
  // Neither a key frame nor a rectangle without pixels can be read back.
  if (!record.data || record.length == 0) return false;

  block.kind.Set(uint8_t(record.kind));
  block.rect.Set(record.left, record.top, record.right, record.bottom);
  block.rawLength.Set(record.length);
  const uint8_t* stored = record.data;
  uint32_t storedLength = record.length;
  // Values the reader does not know are stored raw.
  uint32_t compression = record.compression <= 2 ? record.compression : 0;
  if (compression == 1) {
    if (CompressPayload(1, record.data, record.length, &record.compressedData,
                        &record.compressedLength)) {
      stored = record.compressedData;
      storedLength = record.compressedLength;
      // Set for compressed payloads only; a raw one leaves the block's storedLength at 0 and is
      // measured by rawLength.
      block.storedLength.Set(storedLength);
    } else {
      // Tiny or incompressible pixels go in raw rather than being lost until the next key frame.
      compression = 0;
    }
  }
  block.compression.Set(uint8_t(compression));
  block.pieceCount.Set(PieceCountFor(storedLength));

  // CompressPayload() has changed the status, so the write error is set again before writing.
  // WritePieces() sets kFilmOk at the end.
  status = kFilmWriteError;
  BeginRecord();
  bool ok = WriteBlockStep(block, true) && WritePieces(stored, storedLength, false);
  if (!ok) LoseRecord();
  // Must follow the writes, since stored may point into this buffer. It tests record.compression,
  // which the fallback to raw leaves unchanged.
  record.ReleaseCompressed();
  return ok;
}

bool FilmIO::WriteSound(FilmSoundRecord& record) {
  if (!EnterWrite()) return false;
  // Sound exists in format version 2 only; a version 1 film refuses it before anything is written.
  if (formatVersion != 2) return false;
  if (!record.data || record.length == 0) return false;
  FilmSoundBlock block;
  block.sequence.Set(record.sequence);
  block.rawLength.Set(record.length);
  block.storedLength.Set(0);
  const uint8_t* stored = record.data;
  uint32_t storedLength = record.length;
  uint32_t compression = record.compression <= 2 ? record.compression : 0;
  if (compression == 1) {
    if (CompressPayload(1, record.data, record.length, &record.compressedData,
                        &record.compressedLength)) {
      stored = record.compressedData;
      storedLength = record.compressedLength;
      block.storedLength.Set(storedLength);
    } else {
      compression = 0;  // stored raw, as for frames
    }
  }
  block.compression.Set(uint8_t(compression));
  block.pieceCount.Set(PieceCountFor(storedLength));

  status = kFilmWriteError;
  BeginRecord();
  // The last argument gives the pieces the sound data type, which keeps them apart from frame
  // pieces.
  bool ok = WriteBlockStep(block, true) && WritePieces(stored, storedLength, true);
  if (!ok) LoseRecord();
  record.ReleaseCompressed();
  return ok;
}

bool FilmIO::WriteCursor(const FilmCursorRecord& record) {
  if (!EnterWrite()) return false;
  FilmCursorBlock* block = nullptr;
  if (formatVersion == 1) {
    block = new (std::nothrow) FilmCursorBlock;
  } else if (formatVersion == 2) {
    block = new (std::nothrow) FilmCursorBlock2;
  }
  if (!block) return false;
  block->reserved.Set(record.reserved);
  // Coordinates keep their low 16 bits: 70000 would be stored as 4464.
  block->x.Set(uint16_t(record.x));
  block->y.Set(uint16_t(record.y));
  block->visible.Set(uint8_t(record.visible));
  block->shapeChanged.Set(uint8_t(record.shapeChanged));
  bool ok = true;
  // The shape travels inside the cursor block, without pieces. If SetData() refuses it, no record
  // has begun, so there is nothing to roll back.
  if (record.shapeChanged == 1 && record.data && record.length > 0) {
    ok = block->shape.SetData(record.data, int(record.length)) == 1;
  }
  if (ok) {
    BeginRecord();
    ok = WriteBlockStep(*block, true);
    if (!ok) LoseRecord();
  }
  delete block;
  if (!ok) return false;
  status = kFilmOk;
  return true;
}

// Call this before Close(), which does not write an end block itself.
bool FilmIO::WriteEnd() {
  if (!EnterWrite()) return false;
  FilmEndBlock block;
  BeginRecord();
  // The end block may take the room the container keeps, so that a full disk still ends the film.
  if (!WriteBlockStep(block, false, true)) {
    LoseRecord();
    return false;
  }
  status = kFilmOk;
  return true;
}

bool FilmIO::Close() {
  status = kFilmNotOpened;
  bool closed = false;
  if (open && container) {
    // A trailer that did not reach the disk, a film that lost its name or records on the way:
    // each is a failed write, not a finished film.
    const bool clean = container->Close() == VELDFilmC::kOk && lostRecords == 0 && !headerLost;
    delete container;
    container = nullptr;
    status = clean ? kFilmOk : kFilmWriteError;
    closed = clean;
  }
  delete readBuffer;
  readBuffer = nullptr;
  open = 0;
  return closed;
}

// Gives the film up instead of finishing it. A container that never opened is just deleted.
void FilmIO::Discard() {
  if (container) {
    if (open) container->Discard();
    delete container;
    container = nullptr;
  }
  status = kFilmNotOpened;
  open = 0;
}
