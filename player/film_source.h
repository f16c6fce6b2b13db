// The few film-reader operations the playback engine drives, behind one small interface: the
// program plays through the movie library's reader, and the engine's tests drive it with a
// scripted list of blocks. Records handed out by ReadBlock belong to the caller afterwards.
#pragma once

#include "film_records.h"

class SGP_FilmSource {
public:
  virtual ~SGP_FilmSource() = default;

  virtual bool Open(const char* path) = 0;
  virtual bool ReadHeader(FilmHeaderRecord* header) = 0;
  virtual bool ReadBlock(FilmReadItem* item) = 0;
  // Positions the reader at the last key frame at or before the frame.
  virtual bool SeekKeyFrame(int frame) = 0;
  // The same, also for a frame that no marker carries: such a frame shows the last marker's
  // picture below it, so the reader goes to that marker's key frame, or to the film's start when
  // none lies below. A film whose stream cannot be sought refuses, as SeekKeyFrame does.
  virtual bool SeekKeyFrameUpTo(int frame) = 0;
  // Reading resumes at the film's first block, as after Open.
  virtual bool AtStart() = 0;
  // The recorded cursor shape in force where reading resumes; false when not known.
  virtual bool CursorShapeInForce(uint32_t* /*shape*/) { return false; }
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
  // The reader's status of its last operation (0 "Ok" .. 10 "Invalid frame number").
  virtual int Status() = 0;
};
