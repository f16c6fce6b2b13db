// FilmIO as a whole: construction, Close and the payload (un)compression both sides share.
#include "film_io.h"

#include "veld_film.h"
#include "ybuffer.h"

#include <zlib.h>

#include <new>

FilmIO::FilmIO()
    : formatVersion(0),
      lastBlockOffset(0),
      firstBlock(0),
      cancel(0),
      lastKeyFrame(0),
      lastKeyFrameOffset(0),
      currentFrame(0),
      nextBlockOffset(0),
      scannedBackward(0),
      container(nullptr),
      status(kFilmNotOpened),
      open(0),
      endOfData(0),
      readBuffer(nullptr) {}

FilmIO::~FilmIO() {
  if (container) {
    container->Close();
    delete container;
  }
  delete readBuffer;
}

// The status stays kFilmNotOpened unless there was an open container, so a second call answers
// false. The pointers are cleared so that the destructor does not delete them again.
bool FilmIO::Close() {
  status = kFilmNotOpened;
  bool closed = false;
  if (open && container) {
    container->Close();
    delete container;
    container = nullptr;
    status = kFilmOk;
    closed = true;
  }
  delete readBuffer;
  readBuffer = nullptr;
  open = 0;
  return closed;
}

// On success the caller owns *out and frees it with delete[]; on failure neither output is
// touched.
bool FilmIO::CompressPayload(int method, const uint8_t* bytes, uint32_t length, uint8_t** out,
                             uint32_t* outLength) {
  // Set first so that each early return reports it; only the end of the method changes it to
  // kFilmOk.
  status = kFilmCompressError;
  if (method != 1 || !bytes || length == 0 || !out || !outLength) return false;
  // Twice the input: output that does not fit is not worth storing compressed.
  const uint64_t capacity = uint64_t(length) * 2;
  // Doubled in 64 bits to make this test possible: a length of 0x80000000 gives 0x100000000 and is
  // refused.
  if (capacity > 0xFFFFFFFFu) return false;
  uint8_t* buffer = new (std::nothrow) uint8_t[size_t(capacity)];
  if (!buffer) return false;
  uLongf produced = uLongf(capacity);
  if (compress(buffer, &produced, bytes, uLong(length)) != Z_OK) {
    delete[] buffer;
    return false;
  }
  *out = buffer;
  *outLength = uint32_t(produced);
  status = kFilmOk;
  return true;
}

bool FilmIO::UncompressPayload(int method, const uint8_t* bytes, uint32_t length, uint8_t** out,
                               uint32_t* inOutLength) {
  status = kFilmCompressError;
  if (method != 1 || !bytes || length == 0 || !out || !inOutLength || *inOutLength == 0) {
    return false;
  }
  // The expected length is allocated as given, so the caller has to bound it first. A stream that
  // unpacks to more fails in uncompress, while a shorter one passes and its true length is handed
  // back.
  uint8_t* buffer = new (std::nothrow) uint8_t[*inOutLength];
  if (!buffer) return false;
  uLongf produced = uLongf(*inOutLength);
  if (uncompress(buffer, &produced, bytes, uLong(length)) != Z_OK) {
    delete[] buffer;
    return false;
  }
  *out = buffer;
  *inOutLength = uint32_t(produced);
  status = kFilmOk;
  return true;
}
