// The records that carry a movie header, a frame, a cursor sample or a sound packet between the
// engines and FilmIO. Payloads are operator-new byte arrays; a record's release operations free
// them and may be called more than once.
#pragma once

#include <cstdint>

struct FilmHeaderRecord {
  FilmHeaderRecord();

  uint8_t version;
  uint32_t magic;
  int32_t left, top, right, bottom;
  uint32_t reserved1;
  uint32_t frameRate;
  uint32_t lastFrame;
  uint32_t reserved2;
  uint32_t startTime, endTime;
  uint32_t reserved3, reserved4, reserved5;
  uint32_t soundKind;
  uint32_t soundMode;
  uint8_t soundKHz;
  char creator[64];
  char auxText[128];
};

struct FilmFrameRecord {
  FilmFrameRecord();
  void ReleaseData();
  void ReleaseCompressed();

  uint32_t kind;
  int32_t left, top, right, bottom;
  uint32_t frameNumber;
  uint8_t* data;
  uint32_t length;
  uint8_t* compressedData;
  uint32_t compressedLength;
  uint32_t compression;
};

struct FilmCursorRecord {
  FilmCursorRecord();
  // Frees the shape bytes; length stays as it was.
  void ReleaseData();

  uint32_t reserved;
  uint32_t x, y;
  uint32_t visible;
  uint32_t shapeChanged;
  uint8_t* data;
  uint32_t length;
};

struct FilmSoundRecord {
  FilmSoundRecord();
  void ReleaseData();
  void ReleaseCompressed();

  uint8_t* data;
  uint32_t length;
  uint32_t sequence;
  uint8_t* compressedData;
  uint32_t compressedLength;
  uint32_t compression;
};

// What the reader hands out per logical block: type 2 frame, 4 or 10 cursor, 8 end, 11 sound;
// record points at a record of that kind (left alone for the end item).
struct FilmReadItem {
  uint32_t type;
  void* record;
};
