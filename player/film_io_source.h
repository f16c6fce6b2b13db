// The engine's film source in the program: the movie library's reader.
#pragma once

#include "film_io.h"
#include "film_source.h"

// Forwards each call to the FilmIO it holds by value, so the reader lives and dies with this
// object. Only AtStart changes name on the way, asking AtStreamStart. Results and Status come
// straight from the reader; nothing is cached or checked here.
class SGP_FilmIOSource : public SGP_FilmSource {
public:
  bool Open(const char* path) override { return m_film.Open(path); }
  bool ReadHeader(FilmHeaderRecord* header) override { return m_film.ReadHeader(header); }
  bool ReadBlock(FilmReadItem* item) override { return m_film.ReadBlock(item); }
  bool SeekKeyFrame(int frame) override { return m_film.SeekKeyFrame(frame); }
  bool SeekKeyFrameUpTo(int frame) override { return m_film.SeekKeyFrameUpTo(frame); }
  bool AtStart() override { return m_film.AtStreamStart(); }
  bool CursorShapeInForce(uint32_t* shape) override { return m_film.CursorShapeInForce(shape); }
  void Close() override { m_film.Close(); }
  bool IsOpen() override { return m_film.IsOpen(); }
  int Status() override { return m_film.Status(); }

private:
  FilmIO m_film;
};
