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
  // The recorded cursor shape in force where reading resumes; false when not known.
  virtual bool CursorShapeInForce(uint32_t* /*shape*/) { return false; }
  // Whether the film's stream can be sought; one deflated or enciphered as a whole cannot.
  virtual bool CanSeek() { return true; }
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
  // The reader's status of its last operation (0 "Ok" .. 10 "Invalid frame number").
  virtual int Status() = 0;
};
