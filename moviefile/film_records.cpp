/*
 * Gives the movie records their starting values and frees the payload arrays they point at.
 * Constructors null the pointers, so releasing an unused record does nothing. A release nulls the
 * pointer it frees, which makes a repeated call harmless. The records have no destructors, so
 * whoever fills one must release it.
 */
#include "film_records.h"

#include <cstring>

namespace {

const char kCreator[] = "Brivola Recorder v.1.3.0.1";

void FreeBytes(uint8_t*& bytes) {
  delete[] bytes;
  bytes = nullptr;
}

}  // namespace

FilmHeaderRecord::FilmHeaderRecord()
    : version(2),
      magic(0x34ABCD21),
      left(0),
      top(0),
      right(0),
      bottom(0),
      reserved1(0),
      frameRate(0),
      lastFrame(0),
      reserved2(0),
      startTime(0),
      endTime(0),
      reserved3(0),
      reserved4(0),
      reserved5(0),
      soundKind(0),
      soundMode(0),
      soundKHz(8) {
  memset(creator, 0, sizeof creator);
  // The terminator is left out because the memset already supplies it. Clearing the whole array
  // matters, as WriteHeader() stores all 64 bytes.
  memcpy(creator, kCreator, sizeof kCreator - 1);
  memset(auxText, 0, sizeof auxText);
}

FilmFrameRecord::FilmFrameRecord()
    : kind(4),
      left(0),
      top(0),
      right(0),
      bottom(0),
      frameNumber(0),
      data(nullptr),
      length(0),
      compressedData(nullptr),
      compressedLength(0),
      compression(0) {}

void FilmFrameRecord::ReleaseData() {
  if (data && length != 0) {
    FreeBytes(data);
    length = 0;
  }
}

void FilmFrameRecord::ReleaseCompressed() {
  // compression must still be 1, as it was when the buffer was filled; with another value the
  // buffer is kept.
  if (compression == 1 && compressedData && compressedLength != 0) {
    FreeBytes(compressedData);
    compressedLength = 0;
  }
}

FilmCursorRecord::FilmCursorRecord()
    : reserved(0), x(0), y(0), visible(0), shapeChanged(0), data(nullptr), length(0) {}

void FilmCursorRecord::ReleaseData() {
  if (data && length != 0) FreeBytes(data);
}

FilmSoundRecord::FilmSoundRecord()
    : data(nullptr),
      length(0),
      sequence(0),
      compressedData(nullptr),
      compressedLength(0),
      compression(0) {}

void FilmSoundRecord::ReleaseData() {
  if (data && length != 0) {
    FreeBytes(data);
    length = 0;
  }
}

void FilmSoundRecord::ReleaseCompressed() {
  if (compression == 1 && compressedData && compressedLength != 0) {
    FreeBytes(compressedData);
    compressedLength = 0;
  }
}
